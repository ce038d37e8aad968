#pragma once
// The start window: the first window of the program. Its creation does the start-up
// work; Enter prepares Calls.dat and the maps folder and opens the logging window.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QTimer;

namespace Ui {
class TForm1;
}

namespace core {

class TForm6;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The internet test; the online library installs the real one.
    static std::function<bool()>& internetTest();
    bool InternetAvailable() const;

    void setUserInformationWindow(TForm6* form) { form6_ = form; }
    // The error of the start-up work, empty when it succeeded.
    QString startupError() const { return startupError_; }
    // Shows the start-up error, if any, over this window.
    void reportStartupError();

    int positionCounter() const { return position_; }
    int stepCounter() const { return step_; }

public slots:
    void Timer1Timer();
    void Button1Click();
    void Button2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void moveStrayBitmaps();

    std::unique_ptr<Ui::TForm1> ui;
    QTimer* Timer1 = nullptr;
    TForm6* form6_ = nullptr;
    QString startupError_;
    int position_ = 1;
    int step_ = 1;
};

}  // namespace core
