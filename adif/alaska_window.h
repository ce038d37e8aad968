#pragma once
// The Alaska list: which borough or census area belongs to which of the four
// judicial districts the county table keeps for Alaska, so that the user can
// convert a borough by hand. It stays on top beside the logging window while the
// Alaska tab is chosen; what the user types into the list is never saved.
#include "desktop/desktop_windows.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class TForm25;
}

namespace adif {

class TForm25 : public QDialog {
    Q_OBJECT
public:
    // The list stands beside loggingWindow when it shows (beside its parent without one).
    explicit TForm25(QWidget* loggingWindow = nullptr, QWidget* parent = nullptr);
    ~TForm25() override;

    // Opens the reference page on the Alaska boroughs and districts in the browser;
    // false when the desktop could not. The program fills it in.
    std::function<bool()> openReferencePage;

    // The logging window's Convert button: shows the window, not modal.
    void showBesideLoggingWindow();

public slots:
    void Button1Click();
    void Button2Click();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FormClose();

    std::unique_ptr<Ui::TForm25> ui;
    QPointer<QWidget> loggingWindow_;
    // The reference page's window, found and placed after the user opened the page;
    // the only window the list's closing closes. 0 while there is none.
    core::DesktopWindow pageWindow_ = 0;
};

}  // namespace adif
