/*
 * Builds, writes and reads the Calls.dat line list. collectWorkedCalls gathers calls from the
 * county dataset, writeCallsFile saves them, and readCallsFile loads them back with the head line
 * always first.
 */
#include "countydb/calls_file.h"

#include "datasets/dataset.h"
#include "connection/db_error.h"
#include "files/program_folder.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace core {

QStringList collectWorkedCalls(DataSet& cty) {
    QStringList lines{kCallsFileHead};
    QSet<QString> seen;
    cty.setFilter(QStringLiteral("w='W'"));
    cty.setSort(QStringLiteral("call"));
    for (cty.first(); !cty.eof(); cty.next()) {
        const QString call = cty.text(QStringLiteral("call")).trimmed();
        // Duplicates are found case-insensitively, and the first spelling met in sort order is the
        // one kept.
        if (call.isEmpty() || seen.contains(call.toUpper())) continue;
        seen.insert(call.toUpper());
        lines << call;
    }
    cty.setSort(QString());
    cty.setFilter(QString());
    cty.first();
    return lines;
}

void writeCallsFile(const QStringList& lines) {
    const QString path = programPath(kCallsFileName);
    // QSaveFile writes to a temporary file and replaces Calls.dat only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(path);
    QByteArray bytes;
    for (const QString& l : lines) bytes += l.toUtf8() + "\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
}

QStringList readCallsFile() {
    QFile f(programPath(kCallsFileName));
    if (!f.open(QIODevice::ReadOnly)) return {kCallsFileHead};
    QStringList lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QString line = QString::fromUtf8(raw);
        // Splitting CR LF lines on LF leaves the CR behind, which is dropped here; blank lines are
        // skipped.
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) lines << line;
    }
    if (lines.value(0) != kCallsFileHead) lines.prepend(kCallsFileHead);
    return lines;
}

}  // namespace core
