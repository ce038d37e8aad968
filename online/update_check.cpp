/*
 * Checks the update server for newer versions and installs the updater. CheckForUpdates first
 * installs the updater whenever its program file is missing. It then downloads the update-info
 * file into the program folder and reads at most 64 KiB of it. The two leading digits of its first
 * two lines are compared with the installed numbers: a newer updater is fetched and unpacked
 * again, while a newer program only brings a beep and a message. The local copy of the info file
 * is removed before and after.
 */
#include "online/update_check.h"

#include "widgets/message_dialog.h"
#include "desktop/platform.h"
#include "files/program_folder.h"
#include "online/archive_unpack.h"
#include "online/http_client.h"
#include "online/online_config.h"

#include <QFile>
#include <QList>

namespace online {

namespace {

// The update-info file is a few short lines; more than this is not read.
constexpr qint64 kMaxInfoBytes = 64 * 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Both first bytes must be digits: "23abc" gives 23, while "2" and "x3" give nothing.
std::optional<int> leadingDigits(const QByteArray& line) {
    if (line.size() < 2 || !isDigit(line[0]) || !isDigit(line[1])) return std::nullopt;
    return (line[0] - '0') * 10 + (line[1] - '0');
}

void removeIfPresent(const QString& name) {
    const QString path = core::programPath(name);
    if (QFile::exists(path)) QFile::remove(path);
}

}  // namespace

// Line endings are normalised so that "\r" and "\r\n" files split alike. For example,
// "23\r\n15\r\n" gives programDigits 23, updaterDigits 15 and programVersion "2.3". Fewer than two
// lines, or a line without two leading digits, gives nothing.
std::optional<UpdateInfo> ParseUpdateInfo(const QByteArray& text) {
    QByteArray normalised = text;
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    const QList<QByteArray> lines = normalised.split('\n');
    if (lines.size() < 2) return std::nullopt;
    const std::optional<int> program = leadingDigits(lines[0]);
    const std::optional<int> updater = leadingDigits(lines[1]);
    if (!program || !updater) return std::nullopt;
    UpdateInfo info;
    info.programDigits = *program;
    info.updaterDigits = *updater;
    info.programVersion = QString(QLatin1Char(lines[0][0])) + QLatin1Char('.') + QLatin1Char(lines[0][1]);
    return info;
}

QString NewVersionMessage(const QString& version) {
    return QStringLiteral("A new version of Quarvel (") + version + QStringLiteral(") is available!") + '\r' +
           QStringLiteral("Download it by the menu Utillty->Update version.") + '\r' +
           QStringLiteral("Do it before any other operation!");
}

bool InstallUpdater(QWidget* messageWindow) {
    // Any archive left by an earlier run is removed first.
    removeIfPresent(kUpdaterArchive);
    const QString archive = core::resolvePath(core::programFolder(), kUpdaterArchive);
    HttpClient client(downloadSettings());
    const HttpResult download = client.download(updateServerUrl(onlineConfig().updaterArchivePath), archive);
    // A failed download returns false without any message.
    if (!download.ok || !QFile::exists(archive)) return false;

    const ArchiveResult unpacked = UnpackArchive(archive, core::programFolder());
    // The archive is removed whether or not unpacking succeeded.
    QFile::remove(archive);
    if (!unpacked.ok) {
        core::MessageDlgCentered(QStringLiteral("The updater could not be installed: ") + unpacked.error + '\r' +
                                     QStringLiteral("The program's folder has not been changed."),
                                 core::mtWarning, {core::mbOK}, core::mbOK, 0, messageWindow);
        return false;
    }
    // An archive made without file modes leaves the updater not runnable.
    const QString updater = core::programPath(kUpdaterProgram);
    if (QFile::exists(updater))
        QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

UpdateCheckResult CheckForUpdates(const QString& programVersionDigits, const QString& updaterVersionDigits,
                                  QWidget* messageWindow) {
    UpdateCheckResult result;
    if (!UpdateServerConfigured()) return result;
    // A missing updater is installed whatever the versions say.
    if (!QFile::exists(core::programPath(kUpdaterProgram))) result.updaterInstalled = InstallUpdater(messageWindow);

    removeIfPresent(kUpdateInfoCopy);
    const QString infoCopy = core::resolvePath(core::programFolder(), kUpdateInfoCopy);
    HttpClient client(requestSettings());
    if (client.download(updateServerUrl(onlineConfig().updateInfoPath), infoCopy).ok) {
        QByteArray text;
        QFile file(infoCopy);
        if (file.open(QIODevice::ReadOnly)) text = file.read(kMaxInfoBytes);
        file.close();

        bool programOk = false;
        bool updaterOk = false;
        // A version argument that is not a number skips its comparison; for example, an installed
        // "22" against an info file's 23 announces version 2.3.
        const int installedProgram = programVersionDigits.toInt(&programOk);
        const int installedUpdater = updaterVersionDigits.toInt(&updaterOk);
        if (const std::optional<UpdateInfo> info = ParseUpdateInfo(text)) {
            if (updaterOk && info->updaterDigits > installedUpdater)
                result.updaterInstalled = InstallUpdater(messageWindow) || result.updaterInstalled;
            if (programOk && info->programDigits > installedProgram) {
                core::beep();
                result.updateAvailable = true;
                result.newVersion = info->programVersion;
                core::MessageDlgCentered(NewVersionMessage(info->programVersion), core::mtInformation, {core::mbOK},
                                         core::mbOK, 0, messageWindow);
            }
        }
    }
    removeIfPresent(kUpdateInfoCopy);
    return result;
}

}  // namespace online
