#pragma once
// The "Download Updates" window: backs up the program's folder into
// OLDVERSION/VERS_<version>, downloads the update archive with its progress, starts
// the updater, sends the download notification and ends the program so that the
// updater can replace its files. Shown modally by the logging window.
#include "online/http_client.h"
#include "online/update_backup.h"

#include <QDialog>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

namespace Ui {
class TForm24;
}

namespace online {

// The update archive in the program's folder.
inline const QString kUpdateArchive = QStringLiteral("ZEZED.zip");

// The progress line: " Ricevuti/Received : " received " di " total " Kbytes", both
// counted in whole thousands of bytes and grouped by the locale's thousands separator.
QString ReceivedText(qint64 receivedBytes, qint64 totalBytes, const QLocale& locale);
// The user's regional number format, with digit grouping.
QLocale regionalLocale();

class TForm24;

// The download's progress callback: shows the bytes received in the window.
class TOgg {
public:
    explicit TOgg(TForm24& form) : form_(form) {}
    void OnStartBinding();
    // progress and progressMax in bytes; always lets the download go on.
    bool OnProgress(qint64 progress, qint64 progressMax);
    void OnStopBinding();
    // The callback in the form the HTTP client takes.
    ProgressFn progressFunction();

private:
    TForm24& form_;
};

class TForm24 : public QDialog {
    Q_OBJECT
public:
    // versionText: the program's version as shown ("3.5"), which names the backup
    // folder; loggingWindow: the window it is centred over.
    explicit TForm24(const QString& versionText, QWidget* loggingWindow = nullptr);
    ~TForm24() override;

    // Starts the updater program detached, in the given working folder; false when it
    // could not be started. Tests replace it.
    using UpdaterStarter = std::function<bool(const QString& program, const QString& workingFolder)>;
    static UpdaterStarter& startUpdater();

    // Handlers.
    void FormShow();
    void Timer1Timer();

    // The length of each of the ten steps of the wait before the work (tests shorten it).
    void setWaitStepMs(int ms) { waitStepMs_ = ms; }
    // True once the work has ended, either way.
    bool Finished() const { return finished_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TOgg;
    void work();
    void pause(int ms);
    void fail(const QString& text);
    void notify();

    Ui::TForm24* ui;
    QWidget* loggingWindow_;
    QString versionText_;
    QTimer* Timer1;
    int waitStepMs_ = 500;
    bool working_ = false;
    bool finished_ = false;
};

}  // namespace online
