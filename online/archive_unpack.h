#pragma once
// The ZIP archives the program fetches from the update server: checking what they
// hold and unpacking them into the program's folder. An entry may only name a file
// or a folder inside that folder (no absolute path, no "..", no link or device), and
// never the user's own data there: the database, Calls.dat, QSLToFind.txt and the
// working folders with everything in them.
#include <QString>
#include <QStringList>

namespace online {

struct ArchiveResult {
    bool ok = false;
    QString error;      // why the archive was refused or could not be unpacked
    QStringList files;  // the files it holds (checked) or wrote (unpacked), relative, "/"-separated
};

// True when the relative path ("/"-separated) names the user's data in the program's
// folder; names are compared without regard to case.
bool IsUserData(const QString& relativePath);

// The entry's name made relative and clean ("a/./b" gives "a/b", a "\" counts as a
// separator); empty when it is absolute, carries a drive, climbs with ".." or names
// nothing.
QString SafeEntryPath(const QString& entryName);

// Reads the whole archive (every entry's data, so a damaged one is found) and checks
// every entry by the rules above. Writes nothing.
ArchiveResult CheckArchive(const QString& archivePath);

// Unpacks every entry into folder, replacing files of the same name (found without
// regard to case). All or nothing: the entries are first unpacked beside the folder's
// files and checked, then put in place; when anything fails, the files already
// replaced are put back and the folder is left as it was.
ArchiveResult UnpackArchive(const QString& archivePath, const QString& folder);

}  // namespace online
