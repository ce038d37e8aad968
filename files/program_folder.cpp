/*
 * Gives the program's folder, the executable's own unless setProgramFolder chose another, and
 * paths in a folder that reuse an existing entry's spelling where only the case differs.
 */
#include "files/program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace core {

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}
}  // namespace

QString programFolder() {
    // An empty override, as at start, falls back to the executable's folder.
    if (!overrideFolder().isEmpty()) return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) {
    overrideFolder() = QDir::cleanPath(folder);
}

QString resolvePath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    // An exact match wins, then the first entry equal without regard to case; with neither, the
    // exact path comes back though nothing is there.
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return exact;
}

QString programPath(const QString& name) {
    return resolvePath(programFolder(), name);
}

}  // namespace core
