#pragma once
// The automatic import: every USA record of an ADIF file decided by fixed rules,
// written into COUNTY and LOG, with the error report and the list of cards to find,
// and the score update at the end.
#include "adif/import_input.h"
#include "adif/import_reports.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <algorithm>
#include <functional>
#include <limits>

namespace core {
class TDm;
}

namespace adif {

struct ImportProgress {
    qsizetype linesExamined = 0;
    qsizetype totalLines = 0;
    int modified = 0;
    int confirmed = 0;
};

// What the import window gives the import and hears from it.
class AutomaticImportHost {
public:
    virtual ~AutomaticImportHost() = default;
    // The user's ticks: take eQSL and LoTW confirmations.
    virtual bool eqslTaken() const = 0;
    virtual bool lotwTaken() const = 0;
    // A ticked confirmation whose tag the file lacks: it is not taken in this run;
    // the window unticks its box and shows missingTagWarning(source).
    virtual void confirmationTagMissing(ConfirmationSource source) { (void)source; }
    // A few times per second while the records are read, and once at the end.
    virtual void progress(const ImportProgress& progress) { (void)progress; }
    // Every record is done and committed; the score update follows (the window shows
    // importSummaryText() here).
    virtual void recordsImported(const ImportCounters& counters) { (void)counters; }
};

// How much one transaction of an import holds. The first batch commits after
// `milliseconds`, or after `records` records when they come first; each later batch may
// last as long, and hold as many records, as all the batches committed before it
// together. So a file of any length is committed in a few transactions (a commit
// rewrites every page its batch changed, which in large indexes is most of them), and a
// failure still keeps at least half of the work done before it. A batch also commits
// once it holds reportLines lines for the reports, which wait in memory for its commit.
struct ImportBatching {
    int records = std::numeric_limits<int>::max();
    qint64 milliseconds = 2000;
    int reportLines = 50000;
};

// Counts the records of the open transaction and tells when it is due for its commit.
class BatchClock {
public:
    explicit BatchClock(const ImportBatching& limits)
        : limits_(limits), recordLimit_(limits.records), timeLimit_(limits.milliseconds) {
        time_.start();
        total_.start();
    }
    // One more record, with the report lines the batch now holds; true when the batch is
    // full or old enough (the clock is read every 64 records, not for each).
    bool recordAdded(qsizetype reportLines = 0) {
        ++records_;
        return records_ >= recordLimit_ || reportLines >= limits_.reportLines ||
               (records_ % 64 == 0 && time_.elapsed() >= timeLimit_);
    }
    // The batch is committed; a new one begins, as large as all before it.
    void restart() {
        committed_ += records_;
        recordLimit_ = std::max<qint64>(limits_.records, committed_);
        timeLimit_ = std::max(limits_.milliseconds, total_.elapsed());
        records_ = 0;
        time_.restart();
    }

private:
    ImportBatching limits_;
    qint64 recordLimit_;
    qint64 timeLimit_;
    qint64 records_ = 0;
    qint64 committed_ = 0;
    QElapsedTimer time_;
    QElapsedTimer total_;
};

struct AutomaticImportSetup {
    QSqlDatabase db;                    // the connection; by default the data module's
    core::TDm* dataModule = nullptr;    // cty, log, Qcty and Qlog are read again at the end
    std::function<void()> updateScore;  // the main window's score update over all states
    ImportBatching batching;
    std::function<void()> batchCommitted;  // after each batch but the last is committed (tests)
    std::function<void()> recordsCommitted;  // after the last batch is committed (tests)
    FileReading reading;
};

// Imports the ADIF file at path. Throws ImportError when the file cannot be read
// before the import begins. A failure during the import (a file that cannot be written,
// the database refusing a write) throws ImportFailed with the first failure's reason:
// the records committed until then stay, the host hears their counts through
// progress(), and the score update runs when they are any. The data module's data sets
// are read again in either case (after a failure, as far as the database lets them be
// read: the others keep their rows). When the file changes while it is read, the import
// ends with the records read before and the counters say so. Once the last batch is
// committed nothing throws: a data set that cannot be read again or a score update that
// fails (another program holding the database) is told in counters.unfinished, after
// the host heard recordsImported().
ImportCounters runAutomaticImport(const QString& path, AutomaticImportHost& host, const AutomaticImportSetup& setup);

}  // namespace adif
