#pragma once
// The "US Counties Online Search by ZIP" window: asks for a ZIP code, loads the
// county lookup site's answer page and keeps the state, county and city it reads.
// The logging window shows it modally and reads the three results afterwards.
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QTimer;

namespace Ui {
class TForm23;
}

namespace online {

class PageRequest;

class TForm23 : public QDialog {
    Q_OBJECT
public:
    // loggingWindow: the window it is centred over and whose messages it shows.
    explicit TForm23(QWidget* loggingWindow = nullptr);
    ~TForm23() override;

    bool Searching() const { return searching_; }
    QString ZipState() const { return zipState_; }
    QString ZipCounty() const { return zipCounty_; }
    QString ZipCity() const { return zipCity_; }

    // Handlers.
    void FormShow();
    void Button1Click();  // Search
    void Button2Click();  // Close
    void TimerZIPTimer();
    void WebZIPDocumentComplete(const QStringList& lines);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endSearch();

    Ui::TForm23* ui;
    QWidget* loggingWindow_;
    QTimer* TimerZIP;
    PageRequest* WebZIP;
    bool searching_ = false;
    QString searchedZip_;
    QString zipState_;
    QString zipCounty_;
    QString zipCity_;
};

}  // namespace online
