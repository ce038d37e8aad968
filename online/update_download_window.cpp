/*
 * Runs the whole update once the window is shown. FormShow starts Timer1, and its first timeout
 * runs work(), which waits, backs up the program's folder, downloads and checks the archive while
 * TOgg shows the progress, starts the updater, sends the notification and ends the program.
 * working_ stops the timer from starting the work twice while processEvents and pause let events
 * in. finished_, set by fail() or by success, is what lets reject() and closeEvent close the
 * window. Every failure goes through fail(), which warns and closes the window rejected.
 */
#include "online/update_download_window.h"

#include "ui_update_download_window.h"

#include "countydb/data_module.h"
#include "widgets/functions.h"
#include "widgets/message_dialog.h"
#include "desktop/platform.h"
#include "files/program_folder.h"
#include "online/archive_unpack.h"
#include "online/busy_cursor.h"
#include "online/online_config.h"
#include "online/update_check.h"
#include "online/web_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <climits>

namespace online {

QLocale regionalLocale() {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

// Both counts are cut to whole thousands by integer division. For example, 1234567 of 5000000
// bytes gives " Ricevuti/Received : 1,234 di 5,000 Kbytes" where the locale groups with commas.
// The copy clears OmitGroupSeparator itself, so any locale passed in is grouped.
QString ReceivedText(qint64 receivedBytes, qint64 totalBytes, const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return QStringLiteral(" Ricevuti/Received : ") + grouped.toString(receivedBytes / 1000) + QStringLiteral(" di ") +
           grouped.toString(totalBytes / 1000) + QStringLiteral(" Kbytes");
}

void TOgg::OnStartBinding() {
    QCoreApplication::processEvents();
    form_.ui->Label1->clear();
    form_.ui->Label1->show();
    form_.ui->Pbar1->setValue(0);
    form_.ui->Pbar1->show();
}

// The bar counts in thousands of bytes because QProgressBar takes an int. Both values are clamped
// to INT_MAX, and the value is clamped to the maximum so the bar never runs past its end. For
// 2500000 of 4000000 bytes the bar gets maximum 4000 and value 2500.
bool TOgg::OnProgress(qint64 progress, qint64 progressMax) {
    QCoreApplication::processEvents();
    form_.ui->Label1->setText(ReceivedText(progress, progressMax, regionalLocale()));
    const int total = static_cast<int>(qMin<qint64>(progressMax / 1000, INT_MAX));
    const int received = static_cast<int>(qMin<qint64>(progress / 1000, INT_MAX));
    form_.ui->Pbar1->setMaximum(total);
    form_.ui->Pbar1->setValue(qMin(received, total));
    // work() runs inside the timer slot and does not go back to the event loop during the
    // download, so the window is repainted here at once.
    form_.repaint();
    return true;
}

void TOgg::OnStopBinding() {
    QCoreApplication::processEvents();
    form_.ui->Pbar1->setValue(0);
    form_.ui->Label1->hide();
    form_.ui->Pbar1->hide();
}

ProgressFn TOgg::progressFunction() {
    // The lambda holds this, so it must not outlive the TOgg; work() keeps its TOgg on the stack
    // until the download has returned.
    return [this](qint64 received, qint64 total) { return OnProgress(received, total); };
}

TForm24::TForm24(const QString& versionText, QWidget* loggingWindow)
    : QDialog(loggingWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::TForm24),
      loggingWindow_(loggingWindow),
      versionText_(versionText),
      Timer1(new QTimer(this)) {
    ui->setupUi(this);
    setFixedSize(501, 255);
    setModal(true);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TForm24::Timer1Timer);
}

TForm24::~TForm24() {
    if (working_) SetHourglass(false);
    delete ui;
}

TForm24::UpdaterStarter& TForm24::startUpdater() {
    // A function-local static that all windows share; it is handed out by reference so it can be
    // replaced. The default starts the program with no arguments, detached from this process.
    static UpdaterStarter starter = [](const QString& program, const QString& workingFolder) {
        return QProcess::startDetached(program, {}, workingFolder);
    };
    return starter;
}

void TForm24::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows made by the program run FormShow. A show sent by the window system does not
    // centre the window or start the timer again.
    if (!event->spontaneous()) FormShow();
}

void TForm24::FormShow() {
    core::center(this, loggingWindow_);
    // Showing the window again while the work runs, or after it has ended, does not start it a
    // second time.
    if (!finished_ && !working_) Timer1->start();
    SetHourglass(false);
}

// The window has no close button: it cannot be closed while the work is due or running.
void TForm24::reject() {
    if (finished_) QDialog::reject();
}

void TForm24::closeEvent(QCloseEvent* event) {
    if (finished_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TForm24::pause(int ms) {
    // A local event loop waits ms milliseconds while events are still handled, so the window keeps
    // painting during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TForm24::Timer1Timer() {
    // The timer is stopped first so its 500 ms interval cannot fire again. The flags turn away a
    // timeout that comes while work() runs or after it has ended.
    Timer1->stop();
    if (working_ || finished_) return;
    working_ = true;
    SetHourglass(true);
    work();
    working_ = false;
    SetHourglass(false);
}

void TForm24::fail(const QString& text) {
    SetHourglass(false);
    core::MessageDlgCentered(text, core::mtWarning, {core::mbOK}, core::mbOK, 0, this);
    finished_ = true;
    done(QDialog::Rejected);
}

void TForm24::work() {
    // A pause before anything is touched.
    ui->Pbar1->setMaximum(10);
    ui->Pbar1->setValue(0);
    for (int i = 1; i <= 10; ++i) {
        QCoreApplication::processEvents();
        ui->Label1->setText(QStringLiteral("Wait please !"));
        pause(waitStepMs_);
        ui->Pbar1->setValue(i);
    }

    const QString zip = core::programPath(kUpdateArchive);
    if (QFile::exists(zip)) QFile::remove(zip);

    // Backup of the program's files; the database is copied as SQLite sees it.
    const QString backup = BackupFolderOf(versionText_);
    const QString database = QFileInfo(core::programPath(core::TDm::kDatabaseFile)).fileName();
    ui->Pbar1->setValue(0);
    const BackupResult copies = BackUpFolder(
        core::programFolder(), backup,
        [this](int index, int count) {
            QCoreApplication::processEvents();
            ui->Label1->setText(QStringLiteral("Performing Backup!"));
            ui->Pbar1->setMaximum(count);
            ui->Pbar1->setValue(index);
        },
        database);
    // An error with no failed files means the backup could not be set up at all; failed files mean
    // it is only partial. Either way the download never starts, so the folder is not changed
    // without a full backup.
    if (!copies.error.isEmpty() && copies.failed.isEmpty()) {
        fail(QStringLiteral("The backup of the program's folder could not be put in place: ") + copies.error + '\r' +
             QStringLiteral("The update has not been downloaded."));
        return;
    }
    if (!copies.failed.isEmpty()) {
        fail(QStringLiteral("The backup of the program's folder is not complete: ") + copies.failed.join(QStringLiteral(", ")) +
             QStringLiteral(" could not be copied into ") + QDir(core::programFolder()).relativeFilePath(backup) + '\r' +
             QStringLiteral("The update has not been downloaded."));
        return;
    }

    // Download of the update archive, kept under a temporary name until complete.
    const QString target = core::resolvePath(core::programFolder(), kUpdateArchive);
    TOgg ogg(*this);
    ogg.OnStartBinding();
    HttpClient client(downloadSettings());
    const HttpResult download = client.download(updateServerUrl(onlineConfig().updateArchivePath), target,
                                                ogg.progressFunction());
    ogg.OnStopBinding();
    if (!download.ok) {
        fail(QStringLiteral("The update could not be downloaded: ") + download.error + '\r' +
             QStringLiteral("The program's folder has not been changed."));
        return;
    }
    const ArchiveResult archive = CheckArchive(target);
    if (!archive.ok) {
        QFile::remove(target);
        fail(QStringLiteral("The downloaded update cannot be installed: ") + archive.error + '\r' +
             QStringLiteral("The program's folder has not been changed."));
        return;
    }

    const QString updater = core::programPath(kUpdaterProgram);
    const QFileInfo updaterInfo(updater);
    // Checked in order: the updater file exists, the starter function is not empty, and starting
    // it succeeds. The message tells a missing updater apart from one that would not start. The
    // archive is deleted because nothing will install it.
    if (!updaterInfo.isFile() || !startUpdater() || !startUpdater()(updater, core::programFolder())) {
        QFile::remove(target);
        fail((updaterInfo.isFile() ? QStringLiteral("The updater ") + kUpdaterProgram + QStringLiteral(" could not be started.")
                                   : QStringLiteral("The updater ") + kUpdaterProgram +
                                         QStringLiteral(" is not in the program's folder.")) +
             '\r' + QStringLiteral("The update has not been installed."));
        return;
    }

    // notify() reads the station record, so it must run before the database is disconnected.
    // finished_ is set before accept() so the window is allowed to close.
    notify();
    if (core::Dm) core::Dm->disconnectDatabase();
    finished_ = true;
    core::terminateApplication();
    accept();
}

void TForm24::notify() {
    QString name;
    QString call;
    QString email;
    // The fields come from the first info record only when the table is open and not empty;
    // otherwise the notification is sent with an empty name, callsign and e-mail.
    if (core::Dm && core::Dm->info.isActive() && !core::Dm->info.isEmpty()) {
        core::Dm->info.first();
        name = core::Dm->info.text(QStringLiteral("Name"));
        call = core::Dm->info.text(QStringLiteral("CALL"));
        email = core::Dm->info.text(QStringLiteral("email"));
    }
    // The answer is not read; a notification that does not get through stops nothing.
    SendWebFormMail(QString::fromUtf8(updateServerUrl(onlineConfig().notificationPath)), QStringLiteral("County Updates"),
                    core::ProperCase(name), call, email, QStringLiteral("Ho scaricato l'aggiornamento USA-CA"));
}

}  // namespace online
