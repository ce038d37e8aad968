#pragma once
// The import's reports: the error list ADIF_IMPORT/Error_Import.txt, the list of
// cards to find QSLToFind.txt, their line layouts, and the texts shown about them.
#include "adif/adif_mapping.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace core {
class Transaction;
}

namespace adif {

// An import that cannot go on: a file that cannot be read or written.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// ADIF_IMPORT/Error_Import.txt and QSLToFind.txt in the program's folder, each name
// found without regard to case.
QString errorReportPath();
QString qslToFindPath();

// Error line of a record that lacks values; reasons as missingValues() gives them.
QString missingValuesLine(const AdifQso& qso, const QString& reasons);
// Error line of a record whose county is not in the table, naming the county as read.
QString countyNotFoundLine(const AdifQso& qso, const QString& countyAsRead);

// Error line of a record imported with values cut to their columns: each cut field
// by its ADIF name and the width it was cut to.
QString shortenedValuesLine(const AdifQso& qso, const std::vector<std::pair<QString, int>>& cutFields);
// What the selective import tells of the QSOs it stored with values cut to their
// columns: their number and their lines, the first kShortenedLinesShown of them.
inline constexpr int kShortenedLinesShown = 15;
QString shortenedValuesNotice(const QStringList& lines);
// Error line of a record stored with values whose bytes are not UTF-8 and were read as
// Latin-1: each such field by its ADIF name (tags as AdifRecord::latin1Tags() gives them).
QString latin1ValuesLine(const AdifQso& qso, std::uint32_t tags);
// What the selective import tells of the QSOs it stored with such values, laid out as
// shortenedValuesNotice().
QString latin1ValuesNotice(const QStringList& lines);
// What the selective import tells of the QSOs it did not read because a needed value
// is missing (lines as missingValuesLine() writes them), laid out the same way.
QString notReadNotice(const QStringList& lines);

// A county row as the list of cards to find shows it.
struct QslToFindEntry {
    QString call, data, mode, band, sigla, county;
};
// The entry's text after the running number: "  ", call, date, mode, band, state and
// county, "---> " and the kind of confirmation.
QString qslToFindText(const QslToFindEntry& entry, const QString& confirmKind);
// The automatic import's line: the running number in front of qslToFindText().
QString qslToFindLine(int found, const QslToFindEntry& entry, const QString& confirmKind);

// Starts QSLToFind.txt afresh with its five header lines (an empty line, a dashed
// line, " QSL to find", the dashed line, an empty line). Throws ImportError.
void startQslToFind();
// The lines of QSLToFind.txt; none when it does not exist.
QStringList qslToFindLines();
// Puts a line of the selective import into QSLToFind.txt: it replaces the first line
// that lists the same state and county (a line of either import), or is added at the
// end. The file is replaced whole. Throws ImportError.
void putQslToFindLine(const QString& sigla, const QString& county, const QString& line);

// Every USA record of a file ends in exactly one of modified, dupes, rejected and left.
struct ImportCounters {
    int modified = 0;   // a QSO with another call put into a county
    int dupes = 0;      // a county updated with the call it already held
    int rejected = 0;   // not imported: a value missing or the county unknown (one error line each)
    int left = 0;       // imported into LOG only, or not at all, by the protection and update rules
    int shortened = 0;  // imported with a value cut to its column (one error line each)
    int errors = 0;     // lines of the error report
    int confirmed = 0;  // updates that set a confirmation
    int found = 0;      // lines added to the list of cards to find
    bool errorsFound = false;
    QString fileChanged;  // when the file changed while it was read: what is said about it
    QString unfinished;   // when every record was stored but the work after it was not all done
};
// The summary shown when the records are done, before the score update.
QString importSummaryText(const ImportCounters& counters);

// An import that failed part way: the records of the batches committed before the
// failure stay imported, and kept() counts them. The message gives the reason (never
// a statement of the database) and what was kept.
class ImportFailed : public ImportError {
public:
    ImportFailed(const QString& reason, const ImportCounters& kept);
    const ImportCounters& kept() const { return kept_; }

private:
    ImportCounters kept_;
};
// The records an import kept, in the words of its failure message.
QString keptRecordsText(int records);
// Why an import failed, as the user is told it: without the database's statement.
QString reasonOf(const std::exception_ptr& failure);

enum class ConfirmationSource { Eqsl, Lotw };
// The warning shown when the file lacks the tag of a confirmation the user ticked.
QString missingTagWarning(ConfirmationSource source);

// The two report files of one automatic import. The error report is emptied when
// the import starts; lines are collected and written to disk by flush(), which the
// import calls before each commit, so the files never lack what the database holds.
class ImportReportFiles {
public:
    // Empties the error report; throws ImportError when it cannot be created.
    ImportReportFiles();
    void addError(const QString& line) { errorLines_ << line; }
    void addQslToFind(const QString& line) { qslLines_ << line; }
    // The lines added since the last flush.
    qsizetype pendingLines() const { return errorLines_.size() + qslLines_.size(); }
    // Appends the collected lines and writes them through to the disk; throws
    // ImportError when a file cannot be written, after taking back what it wrote.
    void flush();
    // Takes back the lines of the last flush (its batch was not committed).
    void takeBackLastFlush();

private:
    QFile errors_;
    QStringList errorLines_;
    QStringList qslLines_;
    qint64 errorsSizeBefore_ = -1;  // the files' sizes before the last flush
    qint64 qslSizeBefore_ = -1;
};

// Commits a batch of an import with its report lines: the lines are on disk before
// the batch commits; a batch whose lines cannot be written is rolled back, and the
// lines of a batch that fails to commit are taken back. Throws ImportError or
// core::DbError.
void commitWithReports(core::Transaction& transaction, ImportReportFiles& reports);

}  // namespace adif
