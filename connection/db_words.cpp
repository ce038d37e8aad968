/*
 * Turns a DbError into a sentence a user can act on. dbErrorInWords picks a case from the error's
 * primary result code: busy first, then a full disk, then a file or folder that cannot be written
 * or opened, then damage and disk errors. For the write and open cases it checks the database's
 * folder and file on disk with access(). Any other code falls back to the reason's first line,
 * cleaned by plainReason.
 */
#include "connection/db_words.h"

#include "connection/db_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <unistd.h>

namespace core {

namespace {

// "What happened: what was not done. What to do."
QString said(const QString& happened, const QString& notDone, const QString& toDo) {
    // said("The disk is full", "the QSO was not saved", "Free space.") gives "The disk is full:
    // the QSO was not saved. Free space."; an empty notDone leaves out the colon part.
    QString text = happened;
    if (!notDone.isEmpty()) text += QStringLiteral(": ") + notDone;
    return text + QStringLiteral(". ") + toDo;
}

// access() answers for this process at this moment, so a read-only mount also counts as not
// writable.
bool writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }
bool writableFolder(const QString& path) { return QFileInfo(path).isDir() && writable(path); }

// The reason's first line, without what the driver adds to SQLite's words.
QString plainReason(const DbError& error) {
    static const QRegularExpression tail(
        QStringLiteral("\\s*(Unable to [^\\n]*|Error opening database|Error closing database|Parameter count mismatch)\\s*\\z"));
    // Only the first line is kept, and the regex strips the tail: "no such table: x Unable to
    // execute statement" becomes "no such table: x".
    QString reason = error.reason().section(QLatin1Char('\n'), 0, 0).trimmed();
    reason.remove(tail);
    return reason;
}

}  // namespace

QString dbErrorInWords(const DbError& error, const QString& notDone) {
    const int code = error.primaryCode();
    // Tested before the code, because busy() also catches SQLite's own words when the code is 0.
    if (error.busy())
        return said(QStringLiteral("The database is in use by another program"), notDone, QStringLiteral("Try again in a moment."));
    if (code == SQLITE_FULL)
        return said(QStringLiteral("The disk that holds the database is full"), notDone,
                    QStringLiteral("Free some space on the disk, then try again."));
    if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM) {
        const QFileInfo file(error.file());
        const QString folder = QDir::toNativeSeparators(file.absolutePath());
        // The folder is checked first because SQLite writes its journal beside the database, so an
        // unwritable folder fails even with a writable file. With no file known, this check and
        // the file check below are skipped.
        if (!error.file().isEmpty() && !writableFolder(file.absolutePath()))
            return said(QStringLiteral("The folder %1 cannot be written, and the database needs to write its journal file "
                                       "beside it")
                            .arg(folder),
                        notDone, QStringLiteral("Allow writing in the folder, then try again."));
        if (code == SQLITE_CANTOPEN)
            return said(QStringLiteral("The database file cannot be opened"), notDone,
                        QStringLiteral("Check that the file and its folder are there and can be written, then try again."));
        if (!error.file().isEmpty() && !writable(error.file()))
            return said(QStringLiteral("The database file %1 is read-only").arg(QDir::toNativeSeparators(file.absoluteFilePath())),
                        notDone, QStringLiteral("Allow writing to the file, then try again."));
        return said(QStringLiteral("The database cannot be written"), notDone,
                    QStringLiteral("Check that the database file and its folder can be written, then try again."));
    }
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return said(QStringLiteral("The database file is damaged"), notDone, QStringLiteral("Restore it from a backup copy."));
    if (code == SQLITE_IOERR)
        return said(QStringLiteral("The database file could not be read or written because of a disk error"), notDone,
                    QStringLiteral("Check the disk, then try again."));
    // Every other code, 0 included, ends here.
    QString text = plainReason(error);
    if (text.isEmpty()) text = QStringLiteral("The database refused the request.");
    if (notDone.isEmpty()) return text;
    QString what = notDone;
    what[0] = what[0].toUpper();
    return text + QLatin1Char('\r') + what + QLatin1Char('.');
}

}  // namespace core
