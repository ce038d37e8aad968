#include "online/update_backup.h"

#include "connection/database.h"
#include "files/folder_swap.h"
#include "files/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace online {

QString BackupFolderOf(const QString& versionText) {
    return core::resolvePath(core::programPath(QStringLiteral("OLDVERSION")), QStringLiteral("VERS_") + versionText);
}

namespace {

// The files SQLite keeps beside a live database while it works on it.
bool isDatabaseCompanion(const QString& name, const QString& database) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (name.compare(database + QLatin1String(suffix), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

BackupResult BackUpFolder(const QString& folder, const QString& backupFolder, const std::function<void(int, int)>& step,
                          const QString& databaseName) {
    BackupResult r;
    // The copies are made beside the old backup, which they replace whole once every one
    // of them is complete: whenever the work stops, one whole backup is left.
    if (!core::FinishFolderSwap(backupFolder, &r.error)) return r;
    const QString staging = core::partFolderOf(backupFolder);
    if (!QDir().mkpath(staging)) {
        r.error = QDir::toNativeSeparators(staging) + QStringLiteral(" cannot be created");
        return r;
    }
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (int i = 0; i < entries.size(); ++i) {
        if (step) step(i + 1, static_cast<int>(entries.size()));
        const QFileInfo& e = entries[i];
        if (!e.isFile()) continue;  // folders, and links that lead nowhere
        const bool database = !databaseName.isEmpty() && e.fileName().compare(databaseName, Qt::CaseInsensitive) == 0;
        if (!databaseName.isEmpty() && isDatabaseCompanion(e.fileName(), databaseName)) continue;
        if (const auto& hook = core::folderSwapStepHook()) hook(QStringLiteral("copy ") + e.fileName());
        const QString target = QDir(staging).filePath(e.fileName());
        const bool copied = database ? core::copyDatabaseFile(e.absoluteFilePath(), target)
                                     : QFile::copy(e.absoluteFilePath(), target);
        (copied ? r.copied : r.failed) << e.fileName();
    }
    if (!r.failed.isEmpty() || !core::ReplaceWithPart(backupFolder, &r.error)) core::FinishFolderSwap(backupFolder);
    return r;
}

}  // namespace online
