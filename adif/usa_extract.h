#pragma once
// The copy of an ADIF file cut down to its USA county records, so that a large log
// can be made small before it is imported. It is written beside the file it comes
// from, under the same name with "_USActy" before ".ADI".
#include <QByteArray>
#include <QString>
#include <functional>

namespace adif {

struct UsaCountyExtract {
    // A first line ending in "<EOH>", then each record as its own line, from its first
    // non-blank character to its <EOR>, letters in capitals.
    QByteArray text;
    int records = 0;
};

// The USA county records of an ADIF text (those the imports take). progress is
// given the byte offset reached after each record. A confirmation report of the
// LoTW service keeps its program id in the header, so that the import still reads
// its QSL_RCVD as LoTW confirmations.
UsaCountyExtract extractUsaCounties(const QByteArray& data, const std::function<void(qsizetype offset)>& progress = {});

// The extract's file name: the name in capitals with its first ".ADI" made
// "_USActy.ADI" ("mylog.adi" gives "MYLOG_USActy.ADI"); a name without ".ADI"
// gets "_USActy.ADI" at its end.
QString extractFileName(const QString& fileName);
// The extract's path: the same folder, extractFileName() of the file's name.
QString extractPathFor(const QString& path);

// Writes the extract whole or not at all, replacing an older extract. Refuses to
// write over the file it was made from. Throws ImportError.
void writeExtract(const QString& path, const QByteArray& text, const QString& sourcePath);

}  // namespace adif
