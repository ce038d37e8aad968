#pragma once
// The What's new window: the release notes of the program, newest version first.
#include <QDialog>
#include <memory>

namespace Ui {
class TForm8;
}

namespace logbook {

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
