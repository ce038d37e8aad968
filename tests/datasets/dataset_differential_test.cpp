// A windowed data set against a static one over the same query, driven by one seeded
// random sequence of operations. After every step the static one is read again on a
// second connection and put on the row the rule names (the current row where the query
// still selects it, else the row now at its place); both must then show the same rows,
// stand on the same row and, where the windowed one is counted, count alike. Writes come
// through this connection (rolled back whole or to a savepoint too), through the second
// connection, and as the windowed data set's own delete; grid reads push the current
// row's block out of memory before a write, and jump into the middle of the list after
// one. A windowed data set that is never counted
// (as the previous QSOs list is) runs the same steps.
#include "countydb/data_module.h"
#include "connection/database.h"
#include "widgets/grid_columns.h"
#include "connection/sql_extensions.h"
#include "connection/table_tally.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QCoreApplication>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

using core::DataSet;

const QVariant kNull;
// Runs of equal keys, nulls, empty texts, texts that read as numbers and names that
// differ only in the case of letters beyond ASCII.
const QVariantList kCounties = {"ALBANY", "albany", "ESSEX", "Essex", "ÉMILE CO", "émile co", kNull, "", "KINGS", "ST. LAWRENCE"};
const QVariantList kNames = {"josé", "JOSÉ", "Émile", "émile", "BOB", "bob", "", kNull, "0", "00", "1.5", " 2 ", "straße", "OP"};
const QVariantList kCalls = {"K1A", "k1a", "K1AB", "K2B", "W1ÅB", "w1åb", "N0X", "K1A", "AA1", "W9Z"};
const QVariantList kReports = {"59", "599", "", kNull, "0"};
const QVariantList kStates = {"NY", "NY", "TX", "ny"};

const char* const kFilters[] = {
    "",
    "name = 0",
    "rstr = 0",
    "name = 'josé'",
    "name like 'émile'",
    "name like '*É*'",
    "county = null",
    "not county like '*e*'",
    "call >= 'k5'",
    "name <> 'JOSÉ' and rstr = '59'",
    "name > 1",
};
const char* const kSorts[] = {"", "name", "rstr;call", "county"};

struct Query {
    const char* sql;
    QVariantList values;
};

class DifferentialTest : public ::testing::TestWithParam<std::tuple<int, bool, bool>> {
protected:
    static constexpr int kRows = 300;

    void SetUp() override {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info();
            core::Transaction t(f.db());
            for (int i = 0; i < kRows; ++i) f.log(randomQso());
            t.commit();
        }
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
        core::openDatabaseFile(folder.file("county.db"), kSecond);
        tally = core::TableTally::of(dm->database(), "LOG");
        ASSERT_TRUE(tally);
        windowed.setWindowSize(16, 3);
    }
    void TearDown() override {
        whole.close();
        core::closeDatabase(kSecond);
    }
    QSqlDatabase second() { return QSqlDatabase::database(kSecond, false); }

    const QVariant& pick(const QVariantList& pool) { return pool[static_cast<int>(rng() % pool.size())]; }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); }

    QVariantMap randomQso() {
        return {{"call", pick(kCalls)}, {"county", pick(kCounties)}, {"name", pick(kNames)}, {"rstr", pick(kReports)},
                {"sigla", pick(kStates)}, {"data", "01/02/2020"}};
    }

    // The static data set read again, on the row that keepRowid names or else at index.
    void placeStatic(qint64 keepRowid, int index) {
        whole.requery();
        const int n = whole.recordCount();
        int at = -1;
        for (int i = 0; keepRowid >= 0 && i < n && at < 0; ++i) {
            whole.setRecNo(i);
            if (whole.currentRowId() == keepRowid) at = i;
        }
        if (at < 0) at = std::min(std::max(index, 0), n - 1);
        if (at >= 0) whole.setRecNo(at);
    }

    // One turn of the event loop, then what the cursor shows (and the count where the
    // windowed data set is counted).
    void expectSameCurrent(const std::string& step, bool counted) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        EXPECT_EQ(windowed.recNo(), whole.recNo());
        EXPECT_EQ(windowed.currentRowId(), whole.currentRowId());
        if (counted) {
            ASSERT_EQ(windowed.recordCount(), whole.recordCount());
        }
        for (const char* f : {"call", "county", "name", "rstr", "sigla"}) EXPECT_EQ(windowed.value(f), whole.value(f)) << f;
    }

    // What a grid shows once the event loop has run: every row it is told of, fetched
    // as far as it goes, and rows read at random places (every row when all is set).
    void expectSameGrid(const std::string& step, bool all) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        QAbstractItemModel* model = grid.model() ? grid.model() : static_cast<QAbstractItemModel*>(&windowed);
        while (model->canFetchMore({})) model->fetchMore({});
        ASSERT_EQ(model->rowCount(), whole.rowCount());
        const int n = whole.rowCount();
        const int reads = all ? n : std::min(n, 12);
        for (int k = 0; k < reads; ++k) {
            const int r = all ? k : below(n);
            for (const char* f : {"call", "county", "name"}) {
                const int c = whole.fieldIndex(f);
                ASSERT_EQ(model->index(r, c).data(), whole.index(r, c).data()) << "row " << r << ' ' << f;
            }
        }
    }

    // The windowed data set answers (and its grid reads) between a write and its rollback.
    // Where it then stands is the row it keeps after the rollback.
    void lookInBetween(bool counted, qint64* keep, int* at) {
        *at = windowed.recNo();
        *keep = windowed.currentRowId();
        if (counted) windowed.recordCount();
        readFarAway();
    }

    // The grid told of every row (as End does) and showing rows in the middle of the list,
    // where no block is held.
    void jumpToTheMiddle() {
        QAbstractItemModel* model = grid.model() ? grid.model() : static_cast<QAbstractItemModel*>(&windowed);
        windowed.fetchAll();
        const int n = model->rowCount();
        for (const int r : {n / 2, n / 3, 2 * n / 3}) model->index(r, 0).data();
    }

    // What the grid shows there once the event loop has run.
    void expectSameMiddle(const std::string& step) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        QAbstractItemModel* model = grid.model() ? grid.model() : static_cast<QAbstractItemModel*>(&windowed);
        windowed.fetchAll();
        const int n = whole.rowCount();
        ASSERT_EQ(model->rowCount(), n);
        for (const int r : {n / 2, n / 3 + 1, 2 * n / 3 - 1, n / 2 + 1}) {
            if (r >= n) continue;
            for (const char* f : {"call", "county", "name"}) {
                const int c = whole.fieldIndex(f);
                ASSERT_EQ(model->index(r, c).data(), whole.index(r, c).data()) << "row " << r << ' ' << f;
            }
        }
    }

    // Grid reads far from the current row: its block leaves memory.
    void readFarAway() {
        const int n = windowed.rowCount();
        for (int k = 0; k < 6 && n > 0; ++k) windowed.index(below(n), 0).data();
    }

    // A write through a connection: a delete, an update that may take a row out of the
    // query or move it, or an insert.
    void randomWrite(const QSqlDatabase& db) {
        switch (below(3)) {
        case 0: core::execSql(db, "DELETE FROM log WHERE rowid = ?", {someRowid()}); break;
        case 1:
            core::execSql(db, "UPDATE log SET county = ?, sigla = ?, name = ? WHERE rowid = ?",
                          {pick(kCounties), pick(kStates), pick(kNames), someRowid()});
            break;
        default:
            core::execSql(db, "INSERT INTO log (call, county, name, sigla) VALUES (?, ?, ?, ?)",
                          {pick(kCalls), pick(kCounties), pick(kNames), pick(kStates)});
        }
    }

    qint64 lastRowid() { return core::queryValue(dm->database(), "SELECT max(rowid) FROM log").toLongLong(); }
    qint64 someRowid() {
        const int n = core::queryValue(dm->database(), "SELECT count(*) FROM log").toInt();
        return core::queryValue(dm->database(), "SELECT rowid FROM log ORDER BY rowid LIMIT 1 OFFSET ?", {below(n)}).toLongLong();
    }

    std::mt19937 rng{20261212};
    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
    std::shared_ptr<core::TableTally> tally;
    static inline const QString kSecond = QStringLiteral("second");
    core::StaticTable whole{kSecond};  // on a connection of its own
    core::WindowedView windowed{core::TDm::kCounty};
    QTableView grid;
};

const Query kQueries[] = {
    {"select * from log\nwhere sigla = ?\norder by county, call", {"NY"}},
    {"select * from log\nwhere county like ?\norder by county,call", {"%e%"}},
    {"select * from log order by name", {}},
    {"select * from log", {}},
};

TEST_P(DifferentialTest, WindowedAnswersAsStaticThroughEveryOperation) {
    const auto [queryIndex, withGrid, counted] = GetParam();
    const Query& query = kQueries[queryIndex];
    rng.seed(20261212 + queryIndex);
    for (DataSet* d : std::initializer_list<DataSet*>{&whole, &windowed}) {
        d->setSql(query.sql, query.values);
        d->open();
        d->setFiltered(true);
    }
    if (withGrid) {
        auto* view = new core::GridColumns(&windowed, {{"call", "Call"}, {"county", "County"}, {"name", "Name"}}, &grid);
        view->setCountsRows(counted);
        core::showInGrid(&grid, view);
    }
    expectSameGrid("open", true);

    for (int step = 0; step < 250; ++step) {
        const int op = below(16);
        std::string detail;
        const std::string name = "step " + std::to_string(step) + " op " + std::to_string(op);
        const qint64 keep = windowed.currentRowId();
        const int at = windowed.recNo();
        // The log's counts per state and county are mostly held (as once read in the
        // background), at times not (the table is counted itself then).
        if (below(4) > 0) tally->ready();
        switch (op) {
        case 0:
            whole.first();
            windowed.first();
            break;
        case 1:
            whole.last();
            windowed.last();
            break;
        case 2:
        case 3: {
            const int moves = 1 + below(40);
            for (int i = 0; i < moves; ++i) {
                if (op == 2) { whole.next(); windowed.next(); }
                else { whole.prior(); windowed.prior(); }
            }
            EXPECT_EQ(windowed.eof(), whole.eof()) << name;
            EXPECT_EQ(windowed.bof(), whole.bof()) << name;
            break;
        }
        case 4: {
            const int r = below(whole.recordCount() + 2) - 1;
            whole.setRecNo(r);
            windowed.setRecNo(r);
            break;
        }
        case 5: {
            static const char* fields[] = {"call", "name", "county", "county;call"};
            const QString f = fields[below(4)];
            QVariantList values;
            for (const QString& part : f.split(';')) {
                QString v = pick(part == "call" ? kCalls : part == "name" ? kNames : kCounties).toString();
                if (below(2)) v = v.left(1 + below(3));
                values << v;
            }
            const int options = below(4);
            detail = f.toStdString() + " = " + values.first().toString().toStdString() + "|" + values.last().toString().toStdString() + " options " + std::to_string(options);
            EXPECT_EQ(windowed.locate(f, values, options), whole.locate(f, values, options)) << name << ' ' << detail;
            break;
        }
        case 6: {
            const char* filter = kFilters[below(std::size(kFilters))];
            whole.setFilter(filter);
            windowed.setFilter(filter);
            break;
        }
        case 7: {
            const char* sort = kSorts[below(std::size(kSorts))];
            whole.setSort(sort);
            windowed.setSort(sort);
            break;
        }
        case 8:  // grid reads push the current row's block out; then a write here
            readFarAway();
            randomWrite(dm->database());
            if (below(2)) QCoreApplication::processEvents();
            placeStatic(keep, at);
            break;
        case 9:  // through another connection (another program)
            if (below(2)) readFarAway();
            randomWrite(second());
            placeStatic(keep, at);
            break;
        case 10: {  // written, seen, and rolled back
            qint64 seen = keep;
            int seenAt = at;
            {
                core::Transaction t(dm->database());
                randomWrite(dm->database());
                randomWrite(dm->database());
                lookInBetween(counted, &seen, &seenAt);
            }
            placeStatic(seen, seenAt);
            break;
        }
        case 11: {  // one write kept, one seen and rolled back to a savepoint
            qint64 seen = keep;
            int seenAt = at;
            core::Transaction t(dm->database());
            randomWrite(dm->database());
            if (below(2)) {
                core::Savepoint sp(dm->database(), "step");
                randomWrite(dm->database());
                lookInBetween(counted, &seen, &seenAt);
                sp.rollback();
            } else {
                core::execSql(dm->database(), "SAVEPOINT step");
                randomWrite(dm->database());
                lookInBetween(counted, &seen, &seenAt);
                core::execSql(dm->database(), "ROLLBACK TO step");
                core::execSql(dm->database(), "RELEASE step");
            }
            t.commit();
            placeStatic(seen, seenAt);
            break;
        }
        case 12:
            if (windowed.recNo() < 0) break;
            readFarAway();
            windowed.remove();
            placeStatic(-1, at);
            break;
        case 13: {  // Search Call, then Delete QSO
            const QString call = pick(kCalls).toString().left(1 + below(2));
            const bool found = windowed.locate("call", {call}, DataSet::PartialKey | DataSet::CaseInsensitive);
            EXPECT_EQ(whole.locate("call", {call}, DataSet::PartialKey | DataSet::CaseInsensitive), found) << name;
            if (!found) break;
            readFarAway();
            const int place = windowed.recNo();
            windowed.remove();
            placeStatic(-1, place);
            break;
        }
        case 14: {  // a jump into the middle of the list after a write elsewhere
            qint64 seen = keep;
            int seenAt = at;
            if (below(2)) {
                randomWrite(second());  // another program's
            } else {  // this connection's, seen with a jump into the middle and undone by ROLLBACK TO
                core::Transaction t(dm->database());
                core::execSql(dm->database(), "SAVEPOINT jump");
                randomWrite(dm->database());
                randomWrite(dm->database());
                lookInBetween(counted, &seen, &seenAt);
                jumpToTheMiddle();
                core::execSql(dm->database(), "ROLLBACK TO jump");
                core::execSql(dm->database(), "RELEASE jump");
                t.commit();
            }
            placeStatic(seen, seenAt);
            expectSameMiddle(name);
            break;
        }
        default:
            expectSameGrid(name, step % 25 == 0);
            break;
        }
        expectSameCurrent(name + ' ' + detail, counted);
        if (HasFatalFailure()) return;
    }
    expectSameGrid("end", true);
}

INSTANTIATE_TEST_SUITE_P(Queries, DifferentialTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kQueries))), ::testing::Bool(),
                                            ::testing::Bool()));

}  // namespace
