#include "adif/usa_extract.h"

#include "adif/adif_mapping.h"
#include "adif/adif_reader.h"
#include "adif/import_input.h"
#include "adif/import_reports.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace adif {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII letters only: other characters keep their bytes, so every field's length
// still counts its value.
void appendInCapitals(QByteArray& out, const char* begin, const char* end) {
    const qsizetype at = out.size();
    out.append(begin, end - begin);
    for (char* p = out.data() + at; p != out.data() + out.size(); ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath()) return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// Writes the extract of text to out, a record at a time; returns the records written,
// or -1 when out refused a write.
int writeRecords(AdifSource& text, QIODevice& out, const ExtractProgress& progress) {
    AdifReader reader(text);
    AdifRecord record;
    // The header is read with the first record.
    bool more = reader.next(record);
    QByteArray line;
    if (reader.header().value(AdifTag::ProgramId) == QLatin1String("LOTW")) line = "<PROGRAMID:4>LOTW";
    line += "<EOH>\n";
    if (out.write(line) != line.size()) return -1;
    int count = 0;
    LineCounter lines(text);
    for (; more; more = reader.next(record)) {
        if (isUsaCountyRecord(record)) {
            qsizetype begin = reader.recordBegin();
            const qsizetype end = reader.offset();
            while (begin < end && isBlank(static_cast<char>(text.byte(begin)))) ++begin;
            // A record is copied a piece at a time: a long one is never held whole.
            while (begin < end) {
                QByteArrayView piece = text.viewAhead(begin);
                if (piece.isEmpty()) break;
                if (piece.size() > end - begin) piece = piece.first(end - begin);
                line.clear();
                appendInCapitals(line, piece.begin(), piece.end());
                begin += piece.size();
                if (begin >= end) line += '\n';
                if (out.write(line) != line.size()) return -1;
            }
            ++count;
        }
        const qsizetype linesRead = lines.linesTo(reader.offset());
        if (progress) progress(linesRead, count);
    }
    return count;
}

}  // namespace

UsaCountyExtract extractUsaCounties(const QByteArray& data, const ExtractProgress& progress) {
    UsaCountyExtract extract;
    QBuffer buffer(&extract.text);
    buffer.open(QIODevice::WriteOnly);
    AdifSource text(data);
    extract.records = writeRecords(text, buffer, progress);
    return extract;
}

int writeUsaCountyExtract(const QString& sourcePath, const QString& targetPath, const ExtractProgress& progress) {
    const QString shown = QDir::toNativeSeparators(targetPath);
    if (sameFile(targetPath, sourcePath))
        throw ImportError(QStringLiteral("The extract %1 would replace the file it is made from.").arg(shown));
    AdifFile source(sourcePath);
    // Written to a new file beside the target, which takes the target's place only
    // when it is complete; the new file is removed when the writing fails.
    QSaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly))
        throw ImportError(QStringLiteral("Cannot create %1: %2").arg(shown, file.errorString()));
    const int records = writeRecords(source, file, progress);
    // An extract not committed is removed with its QSaveFile.
    if (source.changed()) throw ImportError(fileChangedText(sourcePath, QStringLiteral("No extract was written.")));
    if (records < 0 || !file.commit()) throw ImportError(QStringLiteral("Cannot write %1: %2").arg(shown, file.errorString()));
    return records;
}

QString extractFileName(const QString& fileName) {
    QString name = fileName.toUpper();
    const qsizetype dot = name.indexOf(QLatin1String(".ADI"));
    if (dot < 0) return name + QStringLiteral("_USActy.ADI");
    return name.replace(dot, 4, QStringLiteral("_USActy.ADI"));
}

QString extractPathFor(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(extractFileName(info.fileName()));
}

QString filePreview(const QString& path, bool fromHeader) {
    AdifFile file(path);
    qsizetype begin = 0;
    if (fromHeader) begin = std::max<qsizetype>(0, indexOfNoCase(file, "<EOH>"));
    if (begin == 0 && file.view(0, 3) == QByteArrayView("\xEF\xBB\xBF")) begin = 3;  // a byte-order mark is no text
    QByteArray shown = file.view(begin, kPreviewBytes).toByteArray();
    qsizetype end = begin + shown.size();
    if (end < file.size()) {
        // The line is ended unless it is very long.
        const QByteArrayView rest = file.view(end, kPreviewBytes);
        const qsizetype lineEnd = rest.indexOf('\n');
        if (lineEnd >= 0) {
            shown += rest.first(lineEnd + 1);
            end += lineEnd + 1;
        }
    }
    QString text = QString::fromUtf8(shown).toUpper();
    if (end < file.size()) {
        if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
        text += QStringLiteral("...");
    }
    return text;
}

}  // namespace adif
