#pragma once
// The copy of an ADIF file cut down to its USA county records, so that a large log
// can be made small before it is imported. It is written beside the file it comes
// from, under the same name with "_USActy" before ".ADI".
#include <QByteArray>
#include <QString>
#include <functional>

namespace adif {

// Hears the lines of the file read and the records kept so far, after each record.
using ExtractProgress = std::function<void(qsizetype lines, int records)>;

struct UsaCountyExtract {
    // A first line ending in "<EOH>", then each record as its own line, from its first
    // non-blank character to its <EOR>, letters in capitals.
    QByteArray text;
    int records = 0;
};

// The USA county records of an ADIF text (those the imports take). A confirmation
// report of the LoTW service keeps its program id in the header, so that the import
// still reads its QSL_RCVD as LoTW confirmations.
UsaCountyExtract extractUsaCounties(const QByteArray& data, const ExtractProgress& progress = {});

// Writes the extract of the ADIF file at sourcePath to targetPath as it reads it, so
// that neither file is held in memory, and returns the records it holds. The extract
// is written whole or not at all: an older extract stays until the new one is
// complete, and a failure leaves no part of it behind. Refuses to write over the file
// it is made from. Throws ImportError.
int writeUsaCountyExtract(const QString& sourcePath, const QString& targetPath, const ExtractProgress& progress = {});

// The extract's file name: the name in capitals with its first ".ADI" made
// "_USActy.ADI" ("mylog.adi" gives "MYLOG_USActy.ADI"); a name without ".ADI"
// gets "_USActy.ADI" at its end.
QString extractFileName(const QString& fileName);
// The extract's path: the same folder, extractFileName() of the file's name.
QString extractPathFor(const QString& path);

// The beginning of the file at path as the extract window shows it, in capitals:
// from its first "<EOH>" on when fromHeader is true (from its beginning when it has
// none), up to about kPreviewBytes and then to the end of the line, with a last line
// "..." when the file goes on. Throws ImportError.
inline constexpr qsizetype kPreviewBytes = 256 * 1024;
QString filePreview(const QString& path, bool fromHeader);

}  // namespace adif
