#pragma once
// The update check made each time the logging window is shown: keeps the separate
// updater program present and current, and asks the update server whether a newer
// version of this program exists.
#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace online {

// The updater program in the program's folder, and the archive it comes in.
inline const QString kUpdaterProgram = QStringLiteral("Loadwen");
inline const QString kUpdaterArchive = QStringLiteral("Loadwen.zip");
// The local copy of the update-info file, deleted after use.
inline const QString kUpdateInfoCopy = QStringLiteral("usa.txt");

// What the update-info file says: its first two lines begin with the digits of the
// newest program version ("36" for 3.6) and of the newest updater version.
struct UpdateInfo {
    int programDigits = 0;
    int updaterDigits = 0;
    QString programVersion;  // "3.6": the two digits of line 1 with a point between
};

// Reads the update-info file's text. Nothing (no newer version of anything) when it
// has fewer than two lines or a line does not begin with two digits.
std::optional<UpdateInfo> ParseUpdateInfo(const QByteArray& text);

// "A new version of Quarvel (3.6) is available!" and the two lines that follow it.
QString NewVersionMessage(const QString& version);

struct UpdateCheckResult {
    bool updateAvailable = false;  // a newer program version exists (the user was told)
    QString newVersion;            // its version text, "3.6"
    bool updaterInstalled = false; // the updater archive was fetched and unpacked
};

// Downloads the updater archive into the program's folder and unpacks it there, then
// deletes it. A failed download changes nothing and is not reported; an archive that
// cannot be unpacked (damaged, or naming places outside the updater's files) changes
// nothing and is reported over messageWindow. True when the updater was unpacked.
bool InstallUpdater(QWidget* messageWindow);

// The check proper, for a station with a callsign and a working connection:
// installs the updater when the program's folder has none; fetches the update-info
// file; installs the updater again when the file names a newer one than
// updaterVersionDigits ("10"); and when it names a newer program than
// programVersionDigits ("35"), beeps and tells the user over messageWindow.
// Failures of the network are silent. With no update server set it does nothing.
UpdateCheckResult CheckForUpdates(const QString& programVersionDigits, const QString& updaterVersionDigits,
                                  QWidget* messageWindow);

}  // namespace online
