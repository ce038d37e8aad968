#include "adif/usa_extract.h"

#include "adif/adif_mapping.h"
#include "adif/adif_reader.h"
#include "adif/import_reports.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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

}  // namespace

UsaCountyExtract extractUsaCounties(const QByteArray& data, const std::function<void(qsizetype offset)>& progress) {
    QByteArray records;
    int count = 0;
    AdifReader reader(data);
    AdifRecord record;
    while (reader.next(record)) {
        if (isUsaCountyRecord(record)) {
            const char* begin = data.constData() + reader.recordBegin();
            const char* end = data.constData() + reader.offset();
            while (begin < end && isBlank(*begin)) ++begin;
            appendInCapitals(records, begin, end);
            records += '\n';
            ++count;
        }
        if (progress) progress(reader.offset());
    }
    UsaCountyExtract extract;
    if (reader.header().value(AdifTag::ProgramId) == QLatin1String("LOTW")) extract.text = "<PROGRAMID:4>LOTW";
    extract.text += "<EOH>\n";
    extract.text += records;
    extract.records = count;
    return extract;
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

void writeExtract(const QString& path, const QByteArray& text, const QString& sourcePath) {
    const QString shown = QDir::toNativeSeparators(path);
    if (sameFile(path, sourcePath))
        throw ImportError(QStringLiteral("The extract %1 would replace the file it is made from.").arg(shown));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ImportError(QStringLiteral("Cannot create %1: %2").arg(shown, file.errorString()));
    file.write(text);
    if (!file.commit()) throw ImportError(QStringLiteral("Cannot write %1: %2").arg(shown, file.errorString()));
}

}  // namespace adif
