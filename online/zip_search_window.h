#pragma once
// The "US Counties Online Search by ZIP" window: asks for a ZIP code and keeps the
// state, county and city of the answer, read from the county lookup site's page or,
// when no site is set, from the delivered ZIP code table. The logging window shows
// it modally and reads the results afterwards.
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
    // Further counties of the ZIP code after ZipCounty (the table's answer only).
    QStringList ZipOtherCounties() const { return zipOtherCounties_; }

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
    void lookUpInTable(const QString& zip);
    void zipNotFound();

    Ui::TForm23* ui;
    QWidget* loggingWindow_;
    QTimer* TimerZIP;
    PageRequest* WebZIP;
    bool searching_ = false;
    QString searchedZip_;
    QString zipState_;
    QString zipCounty_;
    QString zipCity_;
    QStringList zipOtherCounties_;
};

}  // namespace online
