#include "files/folder_swap.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace core {

namespace {

void step(const QString& name) {
    if (const auto& hook = folderSwapStepHook()) hook(name);
}

bool failed(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

bool exists(const QString& folder) { return QFileInfo(folder).isDir(); }

QString shown(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

QString parentOf(const QString& path) { return QFileInfo(QDir::cleanPath(path)).absolutePath(); }

// Flushes a file or a folder to the disk. A file system that cannot flush a folder
// this way (EINVAL) keeps its folders on the disk as it writes them.
bool flush(const QString& path, bool folder, QString* error) {
    int fd = -1;
    do fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (folder ? O_DIRECTORY : 0));
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return failed(error, QStringLiteral("%1 cannot be opened: %2").arg(shown(path), QString::fromLocal8Bit(std::strerror(errno))));
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const int why = errno;
    ::close(fd);
    if (!ok)
        return failed(error, QStringLiteral("%1 cannot be written to the disk: %2").arg(shown(path), QString::fromLocal8Bit(std::strerror(why))));
    if (const auto& hook = folderSwapFlushHook()) hook(QDir::cleanPath(path));
    return true;
}

// Every file and folder inside folder, the folder itself and the folder that holds it.
bool flushWhole(const QString& folder, QString* error) {
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo entry(files.next());
        if (entry.isSymLink() || !(entry.isFile() || entry.isDir())) continue;
        if (!flush(entry.filePath(), entry.isDir(), error)) return false;
    }
    return flush(folder, true, error) && flush(parentOf(folder), true, error);
}

// A rename, flushed to the disk (the folders it took the name from and gave it to)
// before the next change is made.
bool rename(const QString& from, const QString& to, QString* error) {
    if (!QDir().rename(from, to))
        return failed(error, QStringLiteral("%1 cannot be renamed %2").arg(shown(from), QFileInfo(to).fileName()));
    const QString fromParent = parentOf(from);
    const QString toParent = parentOf(to);
    return flush(toParent, true, error) && (fromParent == toParent || flush(fromParent, true, error));
}

bool removeFolder(const QString& folder, QString* error) {
    if (!QDir(folder).removeRecursively()) return failed(error, QStringLiteral("%1 cannot be removed").arg(shown(folder)));
    return flush(parentOf(folder), true, error);
}

bool taken(const QString& path) {
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

// The name a sub-folder of the old folder takes in the new one: its own, or where the
// new folder has a file or folder of that name, "<name> (folder)", "<name> (folder 2)"
// and so on; the new folder's entry keeps its name.
QString freeNameIn(const QString& folder, const QString& name) {
    const QDir into(folder);
    if (!taken(into.filePath(name))) return name;
    for (int n = 1;; ++n) {
        const QString other =
            name + (n == 1 ? QStringLiteral(" (folder)") : QStringLiteral(" (folder ") + QString::number(n) + QLatin1Char(')'));
        if (!taken(into.filePath(other))) return other;
    }
}

// The old folder's sub-folders go into the new one, then the old folder goes.
bool dropOld(const QString& folder, QString* error) {
    const QString old = oldFolderOf(folder);
    const QFileInfoList subFolders =
        QDir(old).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& sub : subFolders) {
        step(QStringLiteral("move ") + sub.fileName());
        if (!rename(sub.absoluteFilePath(), QDir(folder).filePath(freeNameIn(folder, sub.fileName())), error)) return false;
    }
    step(QStringLiteral("remove old"));
    return removeFolder(old, error);
}

// Puts the complete part in place of folder, which is there.
bool replaceFolder(const QString& folder, QString* error) {
    const QString part = partFolderOf(folder);
    const QString old = oldFolderOf(folder);
    // The new folder takes the name ".old" while the folder in place stays, then the
    // two swap places in one step.
    step(QStringLiteral("ready"));
    if (!rename(part, old, error)) return false;
    step(QStringLiteral("swap"));
    if (folderExchange()(old, folder) == 0) {
        const QString parent = parentOf(folder);
        if (!flush(parent, true, error)) return false;
        return dropOld(folder, error);
    }
    const int why = errno;
    if (why != EINVAL && why != ENOSYS && why != ENOTSUP && why != EOPNOTSUPP)
        return failed(error, QStringLiteral("%1 and %2 cannot swap places: %3")
                                 .arg(shown(old), QFileInfo(folder).fileName(), QString::fromLocal8Bit(std::strerror(why))));
    // Where they cannot, the new folder goes back to ".part", the folder in place
    // moves aside and the new one takes its name.
    step(QStringLiteral("back"));
    if (!rename(old, part, error)) return false;
    step(QStringLiteral("move aside"));
    if (!rename(folder, old, error)) return false;
    step(QStringLiteral("put in place"));
    if (!rename(part, folder, error)) {
        QDir().rename(old, folder);
        return false;
    }
    return dropOld(folder, error);
}

}  // namespace

QString partFolderOf(const QString& folder) { return QDir::cleanPath(folder) + QStringLiteral(".part"); }
QString oldFolderOf(const QString& folder) { return QDir::cleanPath(folder) + QStringLiteral(".old"); }

std::function<void(const QString&)>& folderSwapStepHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void(const QString&)>& folderSwapFlushHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<int(const QString&, const QString&)>& folderExchange() {
    static std::function<int(const QString&, const QString&)> exchange = [](const QString& a, const QString& b) {
        return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                           RENAME_EXCHANGE);
    };
    return exchange;
}

bool ReplaceWithPart(const QString& folder, QString* error) {
    const QString part = partFolderOf(folder);
    const QString old = oldFolderOf(folder);
    if (QFileInfo::exists(old)) return failed(error, QStringLiteral("%1 is in the way").arg(shown(old)));
    // The new folder is whole on the disk before anything takes a new name.
    if (!flushWhole(part, error)) return false;
    if (exists(folder)) return replaceFolder(folder, error);
    step(QStringLiteral("put in place"));
    return rename(part, folder, error);
}

bool FinishFolderSwap(const QString& folder, QString* error) {
    const QString part = partFolderOf(folder);
    const QString old = oldFolderOf(folder);
    if (!exists(folder) && exists(old)) {
        if (exists(part)) {
            step(QStringLiteral("put in place"));
            if (!rename(part, folder, error)) return false;
        } else {
            step(QStringLiteral("put back"));
            if (!rename(old, folder, error)) return false;
        }
    }
    if (exists(folder) && exists(old) && !dropOld(folder, error)) return false;
    if (exists(part)) {
        step(QStringLiteral("remove part"));
        if (!removeFolder(part, error)) return false;
    }
    return true;
}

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
