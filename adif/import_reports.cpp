/*
 * Builds the texts and files that report on an ADIF import: fixed-width error lines, lines of
 * QSLToFind.txt, and the notices and summaries shown to the user. ImportReportFiles collects lines
 * in memory, and flush() appends them unbuffered and fsyncs them, first noting each file's size so
 * that takeBackLastFlush() can cut the files back. commitWithReports() ties this to a database
 * batch: the lines reach the disk first, and they are cut away again if the commit then throws.
 * startQslToFind() and putQslToFindLine() rewrite QSLToFind.txt whole through QSaveFile, while
 * flush() only appends to it.
 */
#include "adif/import_reports.h"

#include "connection/db_error.h"
#include "connection/db_words.h"

#include "connection/database.h"
#include "files/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace adif {

namespace {

// Pads with spaces up to width but never cuts, since truncate is false, so a longer text pushes
// the later columns right; left("AB", 5) gives "AB   ".
QString left(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' '), false); }
QString right(const QString& text, int width) { return text.rightJustified(width, QLatin1Char(' '), false); }

// Call, band, mode, date and time, as both error lines begin.
QString errorLineStart(const AdifQso& qso) {
    // The call takes 13 columns, the band 5 and the mode 8, then come the date and the time with
    // one space between them; callers add their own reason after this.
    return left(qso.call, 13) + left(qso.band, 5) + left(qso.mode, 8) + qso.date + QLatin1Char(' ') + qso.time;
}

// The part of a line of QSLToFind.txt that names its county, as both imports write it.
QString countyMark(const QString& sigla, const QString& county) {
    // Must match the tail that qslToFindText() writes, with the county padded to 21 as it is
    // there, so that putQslToFindLine() finds a line written by either import.
    return QStringLiteral("  ") + sigla + QStringLiteral(" - ") + left(county, 21) + QStringLiteral("---> ");
}

[[noreturn]] void cannotWrite(const QFileDevice& file, const QString& why) {
    throw ImportError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file.fileName()), why));
}

// Writes every byte to a file opened unbuffered. A write the system cuts short (the
// disk filling up) is followed by one for the rest, which fails with the system's
// reason, such as "No space left on device".
void writeAll(QFileDevice& file, const QByteArray& bytes) {
    // Loops because write may accept fewer bytes than asked; done advances by each returned count
    // until the whole array has been written.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n < 0) cannotWrite(file, file.errorString());
        if (n == 0) cannotWrite(file, QString::fromLocal8Bit(std::strerror(EIO)));
        done += n;
    }
}

QByteArray linesText(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toUtf8() + '\n';
    return bytes;
}

void replaceQslToFind(const QStringList& lines) {
    // QSaveFile writes into a temporary file and replaces QSLToFind.txt only at commit(), so a
    // throw before that point leaves the old file as it was.
    QSaveFile file(qslToFindPath());
    const QString shown = QDir::toNativeSeparators(file.fileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ImportError(QStringLiteral("Cannot create %1: %2").arg(shown, file.errorString()));
    writeAll(file, linesText(lines));
    if (!file.commit()) throw ImportError(QStringLiteral("Cannot write %1: %2").arg(shown, file.errorString()));
}

// Appends the lines and writes them through to the disk.
void appendLines(QFile& file, const QStringList& lines) {
    if (lines.isEmpty()) return;
    writeAll(file, linesText(lines));
    // The fsync after the unbuffered write puts the lines on disk before the caller commits its
    // database batch, and no Qt buffer holds bytes back from it.
    if (::fsync(file.handle()) != 0) cannotWrite(file, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

QString errorReportPath() {
    return core::resolvePath(core::programPath(QStringLiteral("ADIF_IMPORT")), QStringLiteral("Error_Import.txt"));
}

QString qslToFindPath() { return core::programPath(QStringLiteral("QSLToFind.txt")); }

QString missingValuesLine(const AdifQso& qso, const QString& reasons) {
    return errorLineStart(qso) + QStringLiteral(" - ") + reasons;
}

QString countyNotFoundLine(const AdifQso& qso, const QString& countyAsRead) {
    return errorLineStart(qso) + QStringLiteral("  ") + qso.sigla + QStringLiteral(" / ") + countyAsRead +
           QStringLiteral(" - Possible different name of the county");
}

QString shortenedValuesLine(const AdifQso& qso, const std::vector<std::pair<QString, int>>& cutFields) {
    QString fields;
    for (const auto& [name, width] : cutFields) fields += QStringLiteral("%1 cut to %2 characters, ").arg(name).arg(width);
    return errorLineStart(qso) + QStringLiteral(" - ") + fields;
}

namespace {

// A title with the number of lines, then the first kShortenedLinesShown of them.
QString linesNotice(const QString& title, const QStringList& lines) {
    // Lines are joined with '\r', like the other texts here; with 20 lines the title shows 20, the
    // first 15 lines follow, and "... and 5 more." ends the text.
    QString text = title.arg(lines.size()) + QStringLiteral("\r\r") + lines.mid(0, kShortenedLinesShown).join(QLatin1Char('\r'));
    if (lines.size() > kShortenedLinesShown)
        text += QStringLiteral("\r... and %1 more.").arg(lines.size() - kShortenedLinesShown);
    return text;
}

}  // namespace

QString shortenedValuesNotice(const QStringList& lines) {
    return linesNotice(QStringLiteral("QSOs stored with values cut to fit their columns: %1"), lines);
}

QString latin1ValuesLine(const AdifQso& qso, std::uint32_t tags) {
    QString fields;
    // Bit n of tags stands for AdifTag(n), so tags 0b101 names tags 0 and 2, in tag order.
    for (int tag = 0; tag < kAdifTagCount; ++tag)
        if (tags & (1u << tag))
            fields += QStringLiteral("%1 is not UTF-8 text and was read as Latin-1, ").arg(QLatin1String(adifTagName(AdifTag(tag))));
    return errorLineStart(qso) + QStringLiteral(" - ") + fields;
}

QString latin1ValuesNotice(const QStringList& lines) {
    return linesNotice(QStringLiteral("QSOs stored with values that are not UTF-8 text, read as Latin-1: %1"), lines);
}

QString notReadNotice(const QStringList& lines) {
    return linesNotice(QStringLiteral("QSOs of the file not read because a value is missing: %1"), lines);
}

QString qslToFindText(const QslToFindEntry& e, const QString& confirmKind) {
    return QStringLiteral("  ") + left(e.call, 15) + e.data + right(e.mode, 7) + right(e.band, 5) + QStringLiteral("  ") +
           e.sigla + QStringLiteral(" - ") + left(e.county, 21) + QStringLiteral("---> ") + confirmKind;
}

QString qslToFindLine(int found, const QslToFindEntry& entry, const QString& confirmKind) {
    return right(QString::number(found), 4) + qslToFindText(entry, confirmKind);
}

void startQslToFind() {
    const QString dashes = QStringLiteral(" ") + QString(57, QLatin1Char('-'));
    replaceQslToFind({QString(), dashes, QStringLiteral(" QSL to find"), dashes, QString()});
}

QStringList qslToFindLines() {
    QFile file(qslToFindPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Splitting on '\n' leaves an empty last element after the final newline, which is removed; a
    // trailing '\r' is chopped so that CRLF lines compare equal to the lines linesText() writes.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

void putQslToFindLine(const QString& sigla, const QString& county, const QString& line) {
    QStringList lines = qslToFindLines();
    const QString mark = countyMark(sigla, county);
    // Only the first line holding the mark is replaced. A file that cannot be opened gives no
    // lines, so the rewritten file then holds the new line alone.
    auto it = std::find_if(lines.begin(), lines.end(), [&mark](const QString& l) { return l.contains(mark); });
    if (it != lines.end()) *it = line;
    else lines << line;
    replaceQslToFind(lines);
}

QString importSummaryText(const ImportCounters& c) {
    QString text = QString::number(c.modified) + QStringLiteral(" QSOs have been modified.\r") + QStringLiteral("There are ") +
                   QString::number(c.dupes) + QStringLiteral(" dupes (County already registered or QSOs already imported).\r") +
                   QStringLiteral("There are ") + QString::number(c.errors) +
                   QStringLiteral(" importation errors, listed in\r") + QDir::toNativeSeparators(errorReportPath()) +
                   QStringLiteral("\r\r");
    if (c.found > 0)
        text += QStringLiteral("A file QSLToFind.txt has been created in the main directory with a list of all new QSOs.\r"
                               "Find the QSL and fix the QSO in Utility -> Modify, in order to avoid modification \r"
                               "in next ADIF importation\r\r");
    return text + QStringLiteral("Now going to update score, please wait");
}

QString keptRecordsText(int records) {
    if (records <= 0) return QStringLiteral("None of the file's records were imported.");
    return QStringLiteral("%1 of the file's records were imported; the rest were not.").arg(QLocale(QLocale::English).toString(records));
}

namespace {

// Adds only the four outcome counters; shortened, errors, confirmed and found are not added.
int recordsOf(const ImportCounters& c) { return c.modified + c.dupes + c.rejected + c.left; }

}  // namespace

ImportFailed::ImportFailed(const QString& reason, const ImportCounters& kept)
    : ImportError(reason + QLatin1Char('\r') + keptRecordsText(recordsOf(kept))), kept_(kept) {}

QString missingTagWarning(ConfirmationSource source) {
    if (source == ConfirmationSource::Eqsl)
        return QStringLiteral("Tag \"<EQSL_QSL_RCVD\" is missing.\rConfirmation by EQSL will be not considered.\r"
                              "In case you have eQSL confirmation, add manually after importation.");
    return QStringLiteral("Tag \"<LOTW_QSL_RCVD\" is missing.\rConfirmation by LOTW will be not considered.\r"
                          "In case you have LOTW confirmation, add manually after importation.");
}

ImportReportFiles::ImportReportFiles() : errors_(errorReportPath()) {
    // The folder is checked first, so its absence is reported by name rather than through the
    // file's open error.
    const QString folder = QFileInfo(errors_.fileName()).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw ImportError(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    // Truncate empties the report left by an earlier import; Unbuffered lets writeAll() and fsync
    // reach the file directly.
    if (!errors_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw ImportError(QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(errors_.fileName()), errors_.errorString()));
}

void ImportReportFiles::flush() {
    // The sizes are taken before any write so that takeBackLastFlush() knows where to cut; -1 for
    // QSLToFind.txt means that file was not touched and will be left alone.
    errorsSizeBefore_ = errors_.size();
    qslSizeBefore_ = -1;
    try {
        appendLines(errors_, errorLines_);
        if (!qslLines_.isEmpty()) {
            QFile qsl(qslToFindPath());
            if (!qsl.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) cannotWrite(qsl, qsl.errorString());
            qslSizeBefore_ = qsl.size();
            appendLines(qsl, qslLines_);
        }
    } catch (const ImportError&) {
        // Whatever part was written is cut back before the error goes on; on this path the
        // collected lines are not cleared, so they stay pending.
        takeBackLastFlush();
        throw;
    }
    errorLines_.clear();
    qslLines_.clear();
}

void ImportReportFiles::takeBackLastFlush() {
    // The error file was opened without Append, so after the resize its position is set to the new
    // end; for example, a file that grew from 1000 to 1200 bytes goes back to 1000.
    if (errorsSizeBefore_ >= 0 && errors_.size() > errorsSizeBefore_) {
        errors_.resize(errorsSizeBefore_);
        errors_.seek(errorsSizeBefore_);
    }
    if (qslSizeBefore_ >= 0) QFile::resize(qslToFindPath(), qslSizeBefore_);
    // Both marks return to -1, so a second call changes nothing.
    errorsSizeBefore_ = qslSizeBefore_ = -1;
}

void commitWithReports(core::Transaction& transaction, ImportReportFiles& reports) {
    reports.flush();
    try {
        // A commit that throws leaves the database without this batch, so the batch's lines,
        // already on disk, are cut away before the exception goes on.
        transaction.commit();
    } catch (...) {
        reports.takeBackLastFlush();
        throw;
    }
}

QString reasonOf(const std::exception_ptr& failure) {
    try {
        // Rethrows the failure to sort it by type. ImportError, which ImportFailed derives from,
        // is caught before std::exception, its own base, so its QString message is the one used.
        std::rethrow_exception(failure);
    } catch (const ImportError& e) {
        return e.message();
    } catch (const core::DbError& e) {
        return core::dbErrorInWords(e, QString());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("The import failed.");
}

}  // namespace adif
