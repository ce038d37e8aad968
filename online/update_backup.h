#pragma once
// The backup of the program's folder that an update makes first, in
// OLDVERSION/VERS_<version>: every file copied (the database through SQLite's online
// backup), the new backup taking the old one's place whole. Runs on the calling thread;
// the database copy runs SQL on a connection of its own. Nothing here throws: failures
// are in the result.
#include <QString>
#include <QStringList>
#include <functional>

namespace online {

// The backup folder of a version: OLDVERSION/VERS_<version> in the program's folder.
QString BackupFolderOf(const QString& versionText);

struct BackupResult {
    QStringList copied;  // names of the files copied
    QStringList failed;  // names of the files that could not be copied
    QString error;       // why the new backup could not take the old one's place
};

// Copies every file directly inside folder into backupFolder under its own name;
// folders are not copied. The database file (databaseName, without regard to case) is
// copied through SQLite's online backup and the files SQLite keeps beside it are left
// out. The copies are made in backupFolder.part and, once every one is complete, that
// folder replaces backupFolder whole (files/folder_swap.h), keeping backupFolder's
// sub-folders (one named as a file copied is kept as "<name> (folder)"); else
// backupFolder is left as it was. A replacement an earlier backup left unfinished is
// finished first. step(index, count) runs before each entry of the folder (index from
// 1; count entries, folders included).
BackupResult BackUpFolder(const QString& folder, const QString& backupFolder,
                          const std::function<void(int index, int count)>& step = {},
                          const QString& databaseName = {});

}  // namespace online
