#include "adif/automatic_import.h"

#include "adif/adif_reader.h"
#include "adif/import_input.h"
#include "adif/import_rules.h"
#include "adif/import_tables.h"
#include "adif/record_feed.h"
#include "countydb/data_module.h"
#include "connection/database.h"
#include "connection/db_error.h"

#include <QElapsedTimer>
#include <algorithm>
#include <exception>
#include <optional>

namespace adif {

namespace {

constexpr qint64 kProgressIntervalMs = 200;

// The data sets that show COUNTY and LOG, read again so the windows see the import.
void refreshDataSets(core::TDm* dm) {
    if (!dm) return;
    dm->cty.setFilter(QString());
    dm->log.setFilter(QString());
    dm->cty.requery();
    dm->log.requery();
    if (dm->Qcty.isActive()) dm->Qcty.requery();
    if (dm->Qlog.isActive()) dm->Qlog.requery();
}


// The same where a failure must not hide the import's outcome: when the database cannot
// be read (still locked by another program), the data sets keep the rows they hold, to
// be read again by the next import or window that needs them. False then.
bool refreshDataSetsIfPossible(core::TDm* dm) noexcept {
    try {
        refreshDataSets(dm);
        return true;
    } catch (...) {
        return false;
    }
}

// What could not be done after every record was stored, said in words; empty when all was.
QString unfinishedText(bool listsRead, bool scoresUpdated, bool fileChanged) {
    if (listsRead && scoresUpdated) return {};
    QString text = QStringLiteral("The import has finished: its QSOs are stored in the database. Another program was "
                                  "using the database, so ");
    if (!scoresUpdated && !listsRead)
        text += QStringLiteral("the scores were not updated and the lists of this window still show the counties as they "
                               "were before the import.");
    else if (!scoresUpdated) text += QStringLiteral("the scores were not updated.");
    else text += QStringLiteral("the lists of this window still show the counties as they were before the import.");
    if (!scoresUpdated) text += QStringLiteral("\rClick Score in the logging window to update the scores.");
    if (!fileChanged) text += QStringLiteral("\rDo not import the file again: its QSOs are already in the log.");
    return text;
}

class AutomaticImport {
public:
    AutomaticImport(const QSqlDatabase& db, ImportReportFiles& reports, const ReadOptions& options)
        : counties_(db), log_(db), reports_(reports), options_(options) {}

    // On the reading thread, before the record is imported: its county found. Reads only
    // what the import never changes.
    void prepare(ReadyRecord& record) const;
    void importRecord(const ReadyRecord& record);
    void transactionEnded() { log_.transactionEnded(); }
    const ImportCounters& counters() const { return counters_; }

private:
    void reportError(const QString& line) {
        reports_.addError(line);
        ++counters_.errors;
        counters_.errorsFound = true;
    }
    void reportCutValues(const AdifQso& q, const LogRow& logRow, const std::optional<CountyQso>& countyQso);
    void reject(const QString& line) {
        reportError(line);
        ++counters_.rejected;
    }

    CountyTable counties_;
    LogWriter log_;
    ImportReportFiles& reports_;
    ReadOptions options_;
    ImportCounters counters_;
};

void AutomaticImport::importRecord(const ReadyRecord& record) {
    const AdifQso& q = record.qso;
    if (!record.missing.isEmpty()) {
        reject(missingValuesLine(q, record.missing));
        return;
    }

    if (record.countyRow < 0) {
        reject(countyNotFoundLine(q, q.county));
        return;
    }
    const QString& county = record.county;
    CountyRow* row = &counties_.row(record.countyRow);
    if (!importMayTouch(*row)) {
        ++counters_.left;
        return;
    }

    switch (lotwResetFor(*row, options_.lotw)) {
    case LotwReset::NeverWorked: counties_.resetToNeverWorked(*row); break;
    case LotwReset::DropMark: counties_.dropLotwMark(*row); break;
    case LotwReset::None: break;
    }

    std::optional<CountyQso> countyQso;  // when the record updates its county
    const Confirmations confirmations{isReceived(q.qslRcvd), isReceived(q.eqslRcvd), isReceived(q.lotwRcvd)};
    if (importUpdatesCounty(*row, confirmations)) {
        const QString storedCall = row->call.trimmed();
        if (storedCall.isEmpty() || storedCall.compare(q.call, Qt::CaseInsensitive) != 0) ++counters_.modified;
        else ++counters_.dupes;
        const CountyUpdate letters = countyUpdateFor(confirmations);
        countyQso = CountyQso{q.call, q.date, q.time, q.band, q.mode, q.rstRcvd, q.rstSent, q.city};
        counties_.writeQso(*row, *countyQso, letters);
        if (letters.confirmed) ++counters_.confirmed;
        if (!letters.ConfirmKind.isEmpty()) {
            ++counters_.found;
            reports_.addQslToFind(qslToFindLine(
                counters_.found, QslToFindEntry{row->call, row->data, row->mode, row->band, row->sigla, row->county},
                letters.ConfirmKind));
        }
    } else {
        ++counters_.left;
    }

    const LogRow logRow{q.call, q.date, q.band, q.mode, q.city, q.sigla, q.name, county, q.time, q.rstRcvd, q.rstSent,
                        q.qslSent == QLatin1String("Y") ? QStringLiteral("S") : QStringLiteral("N"),
                        isReceived(q.qslRcvd) ? QStringLiteral("S") : QStringLiteral("N")};
    reportCutValues(q, logRow, countyQso);
    if (record.latin1Tags) reportError(latin1ValuesLine(q, record.latin1Tags));
    log_.write(logRow);
}

void AutomaticImport::prepare(ReadyRecord& record) const {
    if (record.missing.isEmpty())
        record.countyRow = counties_.resolve(record.qso.sigla, record.qso.county, &record.county);
}

// A value wider than its column is stored cut; the error report says which.
void AutomaticImport::reportCutValues(const AdifQso& q, const LogRow& logRow, const std::optional<CountyQso>& countyQso) {
    std::vector<std::pair<QString, int>> columns;
    log_.addOverWidth(logRow, columns);
    if (countyQso) counties_.addOverWidth(*countyQso, columns);
    if (columns.empty()) return;
    reportError(shortenedValuesLine(q, adifFieldsOf(columns)));
    ++counters_.shortened;
}

}  // namespace

ImportCounters runAutomaticImport(const QString& path, AutomaticImportHost& host, const AutomaticImportSetup& given) {
    AutomaticImportSetup setup = given;
    if (!setup.db.isValid() && setup.dataModule) setup.db = setup.dataModule->database();
    AdifFile file(path, setup.reading);
    const AdifFileSummary summary = summariseAdif(file);
    if (file.changed()) throw ImportError(fileChangedText(path, QStringLiteral("Nothing was imported.")));
    ImportReportFiles reports;

    const ReadOptions options = takenConfirmations(summary, ReadOptions{host.eqslTaken(), host.lotwTaken()},
                                                   [&host](ConfirmationSource source) { host.confirmationTagMissing(source); });

    ImportProgress progress;
    progress.totalLines = summary.lines;
    host.progress(progress);

    std::optional<AutomaticImport> import;
    std::optional<core::Transaction> transaction;
    qsizetype linesRead = 0;
    ImportCounters kept;  // what the batches committed so far hold
    qsizetype keptLines = 0;
    try {
        if (setup.dataModule) {
            setup.dataModule->cty.setFilter(QString());
            setup.dataModule->log.setFilter(QString());
        }
        const ImportPageCache cache(setup.db);
        import.emplace(setup.db, reports, options);
        transaction.emplace(setup.db);
        // The file is the feed's until the feed is gone.
        const AutomaticImport& prepared = *import;
        RecordFeed feed(file, options, 256, 6, [&prepared](ReadyRecord& r) { prepared.prepare(r); });
        QElapsedTimer sinceProgress;
        sinceProgress.start();
        unsigned sinceCheck = 0;
        BatchClock batch(setup.batching);
        while (const ReadyRecord* record = feed.next()) {
            linesRead = record->lines;
            if (record->usa) {
                import->importRecord(*record);
                if (batch.recordAdded(reports.pendingLines())) {
                    commitWithReports(*transaction, reports);
                    import->transactionEnded();
                    kept = import->counters();
                    keptLines = linesRead;
                    if (setup.batchCommitted) setup.batchCommitted();
                    transaction.emplace(setup.db);
                    batch.restart();
                }
            }
            if (++sinceCheck % 64 == 0 && sinceProgress.elapsed() >= kProgressIntervalMs) {
                progress.linesExamined = std::min(linesRead, summary.lines);
                progress.modified = import->counters().modified;
                progress.confirmed = import->counters().confirmed;
                host.progress(progress);
                sinceProgress.restart();
            }
        }
        commitWithReports(*transaction, reports);
    } catch (...) {
        transaction.reset();
        refreshDataSetsIfPossible(setup.dataModule);
        const QString reason = reasonOf(std::current_exception());
        // The window shows what the committed batches hold, and the scores count it.
        progress.linesExamined = std::min(keptLines, summary.lines);
        progress.modified = kept.modified;
        progress.confirmed = kept.confirmed;
        host.progress(progress);
        if (kept.modified + kept.dupes + kept.rejected + kept.left > 0 && setup.updateScore) {
            try {
                setup.updateScore();
            } catch (...) {
                // The score update tells its own failure; the import's is the one thrown.
            }
        }
        throw ImportFailed(reason, kept);
    }
    // Every record is stored from here on: what fails now delays the rest or is said,
    // and never makes the import look failed.
    if (setup.recordsCommitted) setup.recordsCommitted();
    bool listsRead = refreshDataSetsIfPossible(setup.dataModule);

    ImportCounters counters = import->counters();
    if (file.changed())
        counters.fileChanged = fileChangedText(path, QStringLiteral("The import ended with the records read before the "
                                                                    "change: import the file again when the program that "
                                                                    "writes it has finished."));
    progress.linesExamined = file.changed() ? std::min(linesRead, summary.lines) : summary.lines;
    progress.modified = counters.modified;
    progress.confirmed = counters.confirmed;
    host.progress(progress);
    host.recordsImported(counters);
    bool scoresUpdated = true;
    if (setup.updateScore) {
        try {
            setup.updateScore();
        } catch (...) {
            scoresUpdated = false;
        }
    }
    // The score update took its time: the other program may have let go meanwhile.
    if (!listsRead) listsRead = refreshDataSetsIfPossible(setup.dataModule);
    counters.unfinished = unfinishedText(listsRead, scoresUpdated, file.changed());
    return counters;
}

}  // namespace adif
