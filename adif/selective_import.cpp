/*
 * Reads the USA county QSOs of an ADIF text into MY_PASS, a table with the COUNTY table's columns,
 * writing each also into LOG, in transactions committed batch by batch. The caller then lists the
 * file's counties with passCounties and, per QSO, compares stored and file confirmation codes
 * through storedStatus, fileStatus and decideSelectiveImport. Lines about shortened and Latin-1
 * values reach the caller's lists only when their batch commits. Query failures come out as
 * core::DbError.
 */
#include "adif/selective_import.h"

#include "adif/adif_reader.h"
#include "adif/import_input.h"
#include "adif/import_rules.h"
#include "adif/import_tables.h"
#include "connection/database.h"
#include "connection/db_error.h"
#include "connection/sql_text.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace adif {

namespace {

// Progress is reported at most once per 200 ms of reading.
constexpr qint64 kProgressIntervalMs = 200;

bool isTextType(const core::ColumnInfo& column) {
    const QString type = column.declaredType.toUpper();
    // A width, or a declared type containing CHAR or TEXT, counts as text; "varchar(30)"
    // upper-cased contains CHAR.
    return column.width > 0 || type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT"));
}

QHash<QString, QString> stateNames(const QSqlDatabase& db) {
    QHash<QString, QString> names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT sigla, state FROM WAS ORDER BY rowid"))) throw core::DbError(q.lastError().text());
    while (q.next()) {
        const QString sigla = q.value(0).toString().toUpper();
        // Keys are upper-cased and the first row by rowid wins, so "ny" and "NY" give one entry
        // holding the earlier state name.
        if (!names.contains(sigla)) names.insert(sigla, q.value(1).toString());
    }
    return names;
}

PassRow passRowOf(const AdifQso& q) {
    PassRow p{q.county, q.call, q.date, q.city, q.band, q.mode, q.time, q.sigla, q.state, q.status, q.rstRcvd, q.rstSent,
              QString(), QString()};
    // Only a worked QSO with eQSL or LoTW received marked X becomes confirmed. Status W, eqslRcvd
    // X and lotwRcvd empty give w "C" and eqsl "X", which fileStatus reads as 'E'; with both
    // marked, both markers are set.
    if (q.status == QLatin1String("W")) {
        if (q.eqslRcvd == QLatin1String("X")) {
            p.w = QStringLiteral("C");
            p.eqsl = QStringLiteral("X");
        }
        if (q.lotwRcvd == QLatin1String("X")) {
            p.w = QStringLiteral("C");
            p.lotw = QStringLiteral("X");
        }
    }
    return p;
}

LogRow logRowOf(const AdifQso& q) {
    // qslSent Y becomes "S", anything else "N"; status C becomes "S", anything else "N".
    return LogRow{q.call, q.date, q.band, q.mode, q.city, q.sigla, q.name, q.county, q.time, q.rstRcvd, q.rstSent,
                  q.qslSent == QLatin1String("Y") ? QStringLiteral("S") : QStringLiteral("N"),
                  q.status == QLatin1String("C") ? QStringLiteral("S") : QStringLiteral("N")};
}

}  // namespace

void createPassTable(const QSqlDatabase& db) {
    QStringList columns;
    for (const core::ColumnInfo& c : core::tableColumns(db, QStringLiteral("COUNTY"))) {
        QString column = core::quoteIdent(c.name) + QLatin1Char(' ') + c.declaredType;
        // Text columns of MY_PASS compare without regard to case.
        if (isTextType(c)) column += QStringLiteral(" COLLATE NOCASE");
        columns << column;
    }
    // Checked before the drop, so a missing COUNTY leaves an existing MY_PASS as it is.
    if (columns.isEmpty()) throw core::DbError(QStringLiteral("The table COUNTY does not exist."));
    dropPassTable(db);
    core::execSql(db, QStringLiteral("CREATE TABLE MY_PASS (%1)").arg(columns.join(QStringLiteral(", "))));
}

void dropPassTable(const QSqlDatabase& db) { core::execSql(db, QStringLiteral("DROP TABLE IF EXISTS MY_PASS")); }

int readIntoPassTable(const QByteArray& data, const SelectiveReadSetup& setup) {
    AdifSource text(data);
    return readIntoPassTable(text, setup);
}

int readIntoPassTable(AdifSource& text, const SelectiveReadSetup& setup) {
    const QSqlDatabase& db = setup.db;
    const ImportPageCache cache(db);
    std::optional<core::Transaction> transaction;
    QStringList shortened;  // lines of the batch not yet committed
    QStringList latin1;
    const auto commit = [&] {
        transaction->commit();
        if (setup.shortened) *setup.shortened += shortened;
        if (setup.latin1) *setup.latin1 += latin1;
        shortened.clear();
        latin1.clear();
    };
    transaction.emplace(db);
    // Created inside the first transaction, so the table is committed with the first batch.
    createPassTable(db);
    PassTableWriter pass(db);
    LogWriter log(db);
    CountyTable counties(db);
    const QHash<QString, QString> states = stateNames(db);

    ImportProgress progress;
    // A negative setup.lines makes the whole text be counted first, for the total.
    progress.totalLines = setup.lines >= 0 ? setup.lines : LineCounter(text).linesTo(text.size());
    if (setup.progress) setup.progress(progress);
    LineCounter lines(text);
    QElapsedTimer sinceProgress;
    sinceProgress.start();

    int written = 0;
    BatchClock batch(setup.batching);
    AdifReader reader(text);
    AdifRecord record;
    while (reader.next(record)) {
        // The lines are counted while the record's bytes are still at hand.
        const qsizetype linesRead = lines.linesTo(reader.offset());
        if (setup.progress && sinceProgress.elapsed() >= kProgressIntervalMs) {
            // Capped so the reported count never passes the total.
            progress.linesExamined = std::min(linesRead, progress.totalLines);
            setup.progress(progress);
            sinceProgress.restart();
        }
        if (!isUsaCountyRecord(record)) continue;
        std::optional<AdifQso> q = mapSelective(record, setup.options, states);
        if (!q) continue;
        // A county spelled the way other programs write it is taken under its stored name.
        const CountyRow* row = counties.findNormalised(q->sigla, q->county);
        // With onlyNeeded, a county not found or no longer needing a QSL is skipped.
        if (setup.onlyNeeded && (!row || !countyStillNeedsQsl(*row))) continue;
        // A QSO without a call (or with a length the reading could not take) is not
        // stored, as the automatic import does not store it.
        if (q->call.isEmpty()) {
            if (setup.notRead) *setup.notRead << missingValuesLine(*q, QStringLiteral("Call missing, "));
            continue;
        }
        const PassRow passRow = passRowOf(*q);
        const LogRow logRow = logRowOf(*q);
        // A value wider than its column is stored cut; the user is told which.
        std::vector<std::pair<QString, int>> cut;
        // Both writers report over-wide values before either row is written, giving one shortened
        // line per QSO with all its cut fields.
        log.addOverWidth(logRow, cut);
        pass.addOverWidth(passRow, cut);
        if (!cut.empty()) shortened << shortenedValuesLine(*q, adifFieldsOf(cut));
        if (record.latin1Tags()) latin1 << latin1ValuesLine(*q, record.latin1Tags());
        pass.append(passRow);
        log.write(logRow);
        ++written;
        if (batch.recordAdded()) {
            commit();
            // The log writer is told the transaction ended before the next one opens.
            log.transactionEnded();
            transaction.emplace(db);
            batch.restart();
        }
    }
    // The last, possibly partial batch; it commits even when no record was written, which keeps
    // the created MY_PASS.
    commit();
    progress.linesExamined = progress.totalLines;
    if (setup.progress) setup.progress(progress);
    // Counts the QSOs written to both tables, not the records read.
    return written;
}

std::vector<PassCounty> passCounties(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Where sigla and county are text columns, their NOCASE collation makes DISTINCT merge
    // spellings that differ only in case.
    if (!q.exec(QStringLiteral("SELECT DISTINCT sigla, county FROM MY_PASS ORDER BY sigla, county")))
        throw core::DbError(q.lastError().text());
    std::vector<PassCounty> out;
    while (q.next()) out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

char storedStatus(const QString& w, const QString& eqsl, const QString& lotw) {
    // A stored '*' maps to 'N', the case in which any file status is imported; 'W' stays worked
    // whatever the markers say.
    if (w == QLatin1String("*")) return 'N';
    if (w == QLatin1String("W")) return 'W';
    return fileStatus(w, eqsl, lotw);
}

char fileStatus(const QString& w, const QString& eqsl, const QString& lotw) {
    if (w == QLatin1String("W")) return 'W';
    // Anything but W or C gives 0, which every case of decideSelectiveImport turns into the
    // default decision.
    if (w != QLatin1String("C")) return 0;
    // eQSL is tested before LoTW, so a QSO marked X for both gives 'E'.
    if (eqsl == QLatin1String("X")) return 'E';
    if (lotw == QLatin1String("X")) return 'L';
    return 'C';
}

QString fileStatusText(char status) {
    switch (status) {
    case 'W': return QStringLiteral("Worked");
    case 'C': return QStringLiteral("Confirmed by paper QSL");
    case 'E': return QStringLiteral("Confirmed by eQSL");
    case 'L': return QStringLiteral("Confirmed by LOTW");
    default: return {};
    }
}

SelectiveDecision decideSelectiveImport(char stored, char file) {
    using D = SelectiveDecision;
    const QString paper = QStringLiteral("Paper QSL");
    const QString eqsl = QStringLiteral("eQSL");
    const auto import = [&](char f) {
        // The confirmation kind: paper for 'C', eQSL for 'E', empty for 'W' and 'L'.
        return D{D::Import, QString(), f == 'C' ? paper : f == 'E' ? eqsl : QString()};
    };
    const QString byQsl = QStringLiteral("This county has been already confirmed by QSL!");
    // For example, stored 'L' with file 'E' gives Ask with kind eQSL, while stored 'C' with file
    // 'E' is refused.
    switch (stored) {
    case 'N':
        if (file) return import(file);
        break;
    case 'W':
        if (file == 'W')
            return {D::Refuse, QStringLiteral("This county has been already worked and \ryou are waiting for a QSL confirmation!"), {}};
        if (file) return import(file);
        break;
    case 'C':
        if (file == 'C') return {D::Ask, byQsl + QStringLiteral("\rDo you want to update QSO?"), paper};
        if (file) return {D::Refuse, byQsl, {}};
        break;
    case 'E':
        if (file == 'W') return {D::Refuse, QStringLiteral("This county has been already confirmed by eqSL!"), {}};
        if (file == 'C') return import(file);
        if (file == 'E')
            return {D::Ask, QStringLiteral("This county has been already confirmed by eqSL!\rDo you want to update QSO?"), eqsl};
        if (file == 'L')
            return {D::Ask,
                    QStringLiteral("This county has been already confirmed by eqSL!\rDo you want to pass to Confirmed by LOTW?"),
                    {}};
        break;
    case 'L':
        if (file == 'W') return {D::Refuse, QStringLiteral("This county has been already confirmed by lotw!"), {}};
        if (file == 'C') return import(file);
        if (file == 'E')
            return {D::Ask,
                    QStringLiteral("This county has been already confirmed by LOTW\rDo you want to pass to Confirmed by eQSL?"),
                    eqsl};
        if (file == 'L')
            return {D::Ask, QStringLiteral("This county has been already confirmed by LOTW!\rDo you want to update QSO?"), {}};
        break;
    default: break;
    }
    // Unknown stored codes, and a file code of 0 under any stored code, end here with a
    // default-built decision.
    return {};
}

}  // namespace adif
