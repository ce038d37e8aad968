#pragma once
// The What's new window: the release notes of the program, newest version first.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TForm8;
}

namespace logbook {

// The release notes, newest version first. They tell of the web lookups and of the
// update check only when this build has a county lookup site or an update server.
QString releaseNotes(bool countyLookupOnline, bool updateCheck);

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
    ~TForm8() override;

public slots:
    void Button1Click();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TForm8> ui;
};

}  // namespace logbook
