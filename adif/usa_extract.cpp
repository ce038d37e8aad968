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

// The memory of the source file is given back each time the reading has gone this far.
constexpr qsizetype kReleaseBytes = 8 << 20;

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

// Writes the extract of data to out, a record at a time; returns the records written,
// or -1 when out refused a write. file, when given, is the mapping of data, whose pages
// are given back as the reading passes them.
int writeRecords(const QByteArray& data, QIODevice& out, const ExtractProgress& progress, AdifFile* file) {
    AdifReader reader(data);
    AdifRecord record;
    // The header is read with the first record.
    bool more = reader.next(record);
    QByteArray line;
    if (reader.header().value(AdifTag::ProgramId) == QLatin1String("LOTW")) line = "<PROGRAMID:4>LOTW";
    line += "<EOH>\n";
    if (out.write(line) != line.size()) return -1;
    int count = 0;
    qsizetype released = 0;
    LineCounter lines(data);
    for (; more; more = reader.next(record)) {
        if (isUsaCountyRecord(record)) {
            const char* begin = data.constData() + reader.recordBegin();
            const char* end = data.constData() + reader.offset();
            while (begin < end && isBlank(*begin)) ++begin;
            line.clear();
            appendInCapitals(line, begin, end);
            line += '\n';
            if (out.write(line) != line.size()) return -1;
            ++count;
        }
        if (progress) progress(lines.linesTo(reader.offset()), count);
        if (file && reader.offset() - released >= kReleaseBytes) {
            lines.linesTo(reader.offset());  // past the bytes given back
            released = reader.offset();
            file->release(released);
        }
    }
    return count;
}

}  // namespace

UsaCountyExtract extractUsaCounties(const QByteArray& data, const ExtractProgress& progress) {
    UsaCountyExtract extract;
    QBuffer buffer(&extract.text);
    buffer.open(QIODevice::WriteOnly);
    extract.records = writeRecords(data, buffer, progress, nullptr);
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
    const int records = writeRecords(source.data(), file, progress, &source);
    // An extract not committed is removed with its QSaveFile.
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
    const QByteArray& data = file.data();
    qsizetype begin = 0;
    if (fromHeader) begin = std::max<qsizetype>(0, indexOfNoCase(data, "<EOH>", [&file](qsizetype passed) { file.release(passed); }));
    qsizetype end = std::min(data.size(), begin + kPreviewBytes);
    if (end < data.size()) {
        // The line is ended unless it is very long.
        const qsizetype limit = std::min(data.size(), end + kPreviewBytes);
        const char* lineEnd = static_cast<const char*>(std::memchr(data.constData() + end, '\n', static_cast<size_t>(limit - end)));
        if (lineEnd) end = lineEnd - data.constData() + 1;
    }
    QString text = QString::fromUtf8(data.constData() + begin, end - begin).toUpper();
    if (end < data.size()) {
        if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
        text += QStringLiteral("...");
    }
    return text;
}

}  // namespace adif
