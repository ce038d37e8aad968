#pragma once
// The User Information window: edits the station row (callsign, name, address,
// locator, telephones, other calls, country, comment, listener switch).
#include <QWidget>
#include <memory>

namespace Ui {
class TForm6;
}

namespace core {

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

public slots:
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void setLoggingCommandsEnabled(bool enabled);

    std::unique_ptr<Ui::TForm6> ui;
    bool saving_ = false;  // the window closes only through Save and Exit
};

}  // namespace core
