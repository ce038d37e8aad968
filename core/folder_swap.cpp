/*
 * Carries out the folder replacement described in the header. ReplaceWithPart moves the current
 * folder aside as ".old", renames ".part" into its place, and then dropOld moves the old folder's
 * sub-folders into the new one and deletes the ".old". FinishFolderSwap looks at which of the
 * folder, ".old" and ".part" exist and resumes a sequence that was cut short. FinishFolderSwaps
 * does that for each base name found in a parent folder. A call to the shared step hook comes
 * before each disk change, so a test can stop the work between any two changes.
 */
#include "core/folder_swap.h"

#include <QDir>
#include <QFileInfo>

namespace core {

namespace {

// An empty hook is skipped. An exception thrown by the hook goes straight to the caller, so the
// disk stays as the previous step left it.
void step(const QString& name) {
    if (const auto& hook = folderSwapStepHook()) hook(name);
}

bool failed(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

bool exists(const QString& folder) { return QFileInfo(folder).isDir(); }

QString shown(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

// On failure the reason gives the source as a cleaned native path and the target by its bare name,
// e.g. "C:\data\x.part cannot be renamed x".
bool rename(const QString& from, const QString& to, QString* error) {
    if (QDir().rename(from, to)) return true;
    return failed(error, QStringLiteral("%1 cannot be renamed %2").arg(shown(from), QFileInfo(to).fileName()));
}

// The old folder's sub-folders go into the new one, then the old folder goes.
bool dropOld(const QString& folder, QString* error) {
    const QString old = oldFolderOf(folder);
    const QFileInfoList subFolders =
        QDir(old).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& sub : subFolders) {
        step(QStringLiteral("move ") + sub.fileName());
        if (!rename(sub.absoluteFilePath(), QDir(folder).filePath(sub.fileName()), error)) return false;
    }
    step(QStringLiteral("remove old"));
    if (!QDir(old).removeRecursively()) return failed(error, QStringLiteral("%1 cannot be removed").arg(shown(old)));
    return true;
}

}  // namespace

QString partFolderOf(const QString& folder) { return QDir::cleanPath(folder) + QStringLiteral(".part"); }
QString oldFolderOf(const QString& folder) { return QDir::cleanPath(folder) + QStringLiteral(".old"); }

std::function<void(const QString&)>& folderSwapStepHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

bool ReplaceWithPart(const QString& folder, QString* error) {
    const QString part = partFolderOf(folder);
    const QString old = oldFolderOf(folder);
    // A ".old" left by an unfinished swap must not be overwritten by moving the folder aside, so
    // the replacement refuses to start until FinishFolderSwap has dealt with it.
    if (exists(old)) return failed(error, QStringLiteral("%1 is in the way").arg(shown(old)));
    const bool hadFolder = exists(folder);
    if (hadFolder) {
        step(QStringLiteral("move aside"));
        if (!rename(folder, old, error)) return false;
    }
    step(QStringLiteral("put in place"));
    if (!rename(part, folder, error)) {
        // The folder is put back on a best-effort basis. If that rename fails too, the folder is
        // gone and ".old" remains, which is exactly the case FinishFolderSwap resolves.
        if (hadFolder) QDir().rename(old, folder);
        return false;
    }
    return !hadFolder || dropOld(folder, error);
}

bool FinishFolderSwap(const QString& folder, QString* error) {
    const QString part = partFolderOf(folder);
    const QString old = oldFolderOf(folder);
    // No folder but an ".old" means the work stopped between "move aside" and "put in place". The
    // ".part" is complete by then, so it takes the place; without it, the old folder returns.
    if (!exists(folder) && exists(old)) {
        if (exists(part)) {
            step(QStringLiteral("put in place"));
            if (!rename(part, folder, error)) return false;
        } else {
            step(QStringLiteral("put back"));
            if (!rename(old, folder, error)) return false;
        }
    }
    // Folder and ".old" side by side means the work stopped inside dropOld, so the sub-folder
    // moves and the removal are repeated.
    if (exists(folder) && exists(old) && !dropOld(folder, error)) return false;
    if (exists(part)) {
        step(QStringLiteral("remove part"));
        if (!QDir(part).removeRecursively()) return failed(error, QStringLiteral("%1 cannot be removed").arg(shown(part)));
    }
    return true;
}

// Each base name is finished once, even when both "a.part" and "a.old" exist. A name that is only
// the suffix (".part") has no base and is skipped. The result is ignored.
void FinishFolderSwaps(const QString& parent) {
    const QStringList names = QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    QStringList done;
    for (const QString& name : names) {
        for (const QLatin1String suffix : {QLatin1String(".part"), QLatin1String(".old")}) {
            if (!name.endsWith(suffix) || name.size() == suffix.size()) continue;
            const QString base = name.chopped(suffix.size());
            if (done.contains(base)) continue;
            done << base;
            FinishFolderSwap(QDir(parent).filePath(base));
        }
    }
}

}  // namespace core
