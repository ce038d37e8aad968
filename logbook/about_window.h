#pragma once
// The About window: the program's name and its version and updater version, a line on
// what it is for, and the links to mail the maker and to the maker's web site.
#include <QDialog>
#include <memory>

namespace Ui {
class TForm10;
}

namespace logbook {

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
    ~TForm10() override;

    // The version texts the window shows ("3.5", "1.0").
    QString programVersion() const;
    QString updaterVersion() const;

public slots:
    void Label7Click();
    void Label9Click();
    void OKButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Label7MouseMove();
    void Label9MouseMove();
    void Panel1MouseMove();
    void Image1MouseMove();

    std::unique_ptr<Ui::TForm10> ui;
};

}  // namespace logbook
