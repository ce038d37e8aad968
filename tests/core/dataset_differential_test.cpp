// A windowed data set against a static one over the same query, driven by one seeded
// random sequence of operations: after every step both show the same rows, stand on the
// same row and count alike. Writes through the windowed data set, through another data
// set over the log and through plain SQL are followed by the windowed one at once; the
// static one, a snapshot, is read again and put on the row the rule names (the current
// row where the query still selects it, else the row now at its place).
#include "core/data_module.h"
#include "core/database.h"
#include "core/grid_columns.h"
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

class DifferentialTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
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
        for (DataSet* d : {&windowed, &other}) {
            d->setWindowed(true);
            d->setWindowSize(16, 3);
        }
        other.setTableName("LOG");
        other.open();
    }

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

    void expectSameCurrent(const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(windowed.recordCount(), whole.recordCount());
        EXPECT_EQ(windowed.recNo(), whole.recNo());
        EXPECT_EQ(windowed.currentRowId(), whole.currentRowId());
        for (const char* f : {"call", "county", "name", "rstr", "sigla"}) EXPECT_EQ(windowed.value(f), whole.value(f)) << f;
    }

    // What a grid shows: the row count once the event loop has run, and rows read at
    // random places (every row when all is set).
    void expectSameGrid(const std::string& step, bool all) {
        SCOPED_TRACE(step);
        QCoreApplication::processEvents();
        const QAbstractItemModel* model = grid.model() ? grid.model() : static_cast<QAbstractItemModel*>(&windowed);
        while (model->canFetchMore({})) const_cast<QAbstractItemModel*>(model)->fetchMore({});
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

    qint64 lastRowid() { return core::queryValue(dm->database(), "SELECT max(rowid) FROM log").toLongLong(); }
    qint64 someRowid() {
        const int n = core::queryValue(dm->database(), "SELECT count(*) FROM log").toInt();
        return core::queryValue(dm->database(), "SELECT rowid FROM log ORDER BY rowid LIMIT 1 OFFSET ?", {below(n)}).toLongLong();
    }

    std::mt19937 rng{20261212};
    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
    DataSet whole{core::TDm::kCounty};
    DataSet windowed{core::TDm::kCounty};
    DataSet other{core::TDm::kCounty};  // another data set over the log, as Qlog is to log
    QTableView grid;
};

const Query kQueries[] = {
    {"select * from log\nwhere sigla = ?\norder by county, call", {"NY"}},
    {"select * from log order by name", {}},
    {"select * from log", {}},
};

TEST_P(DifferentialTest, WindowedAnswersAsStaticThroughEveryOperation) {
    const auto [queryIndex, withGrid] = GetParam();
    const Query& query = kQueries[queryIndex];
    rng.seed(20261212 + queryIndex);
    for (DataSet* d : {&whole, &windowed}) {
        d->setSql(query.sql, query.values);
        d->open();
        d->setFiltered(true);
    }
    if (withGrid) core::showInGrid(&grid, &windowed, {{"call", "Call"}, {"county", "County"}, {"name", "Name"}});
    expectSameGrid("open", true);

    for (int step = 0; step < 250; ++step) {
        const int op = below(14);
        std::string detail;
        const std::string name = "step " + std::to_string(step) + " op " + std::to_string(op);
        const qint64 keep = whole.currentRowId();
        const int at = whole.recNo();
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
        case 8: {  // an edit through the windowed data set, which may take the row out of the query
            if (windowed.recNo() < 0) break;
            static const char* fields[] = {"sigla", "county", "name", "rstr"};
            const QString f = fields[below(4)];
            windowed.edit();
            windowed.setValue(f, pick(f == "sigla" ? kStates : f == "county" ? kCounties : f == "name" ? kNames : kReports));
            windowed.post();
            placeStatic(keep, at);
            break;
        }
        case 9:  // a new row through the windowed data set
            windowed.append();
            for (auto [k, v] : randomQso().asKeyValueRange()) windowed.setValue(k, v);
            windowed.post();
            placeStatic(lastRowid(), at);
            break;
        case 10:
            if (windowed.recNo() < 0) break;
            windowed.remove();
            placeStatic(-1, at);
            break;
        case 11:  // through the other data set
            if (below(2)) {
                other.setRecNo(below(other.recordCount()));
                other.remove();
            } else {
                other.append();
                for (auto [k, v] : randomQso().asKeyValueRange()) other.setValue(k, v);
                other.post();
            }
            if (below(2)) QCoreApplication::processEvents();
            placeStatic(keep, at);
            break;
        case 12:  // through plain SQL
            switch (below(3)) {
            case 0: core::execSql(dm->database(), "DELETE FROM log WHERE rowid = ?", {someRowid()}); break;
            case 1: core::execSql(dm->database(), "UPDATE log SET county = ?, sigla = ? WHERE rowid = ?",
                                  {pick(kCounties), pick(kStates), someRowid()}); break;
            default:
                core::execSql(dm->database(), "INSERT INTO log (call, county, name, sigla) VALUES (?, ?, ?, ?)",
                              {pick(kCalls), pick(kCounties), pick(kNames), pick(kStates)});
            }
            if (below(2)) QCoreApplication::processEvents();
            placeStatic(keep, at);
            break;
        default:
            expectSameGrid(name, step % 25 == 0);
            break;
        }
        expectSameCurrent(name + ' ' + detail);
        if (HasFatalFailure()) return;
    }
    expectSameGrid("end", true);
}

INSTANTIATE_TEST_SUITE_P(Queries, DifferentialTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kQueries))), ::testing::Bool()));

}  // namespace
