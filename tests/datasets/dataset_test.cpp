/*
 * Tests the data sets of core::TDm against a SQLite fixture that is rebuilt in a temporary program
 * folder for each test, so every test starts from the same rows. DataSetTest writes county, award
 * and log rows, closes the fixture and only then connects TDm and opens its data sets. It checks
 * filters, sorting, locate options, bof and eof, read-only log views, refused posts, grids and
 * requeries that another connection's lock refuses. WindowedDataSetTest runs a WindowedView and a
 * StaticTable over the same queries of 1500 log rows and requires them to answer alike.
 * TableChanges checks per-table write counts and a single queued change signal.
 */
#include "countydb/data_module.h"
#include "connection/database.h"
#include "connection/db_error.h"
#include "widgets/grid_columns.h"
#include "connection/sql_extensions.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

namespace {

using core::DataSet;

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture file lives in the temporary folder, which is declared before the fixture and
        // the data module, so it is destroyed after both of them are gone.
        fixture = std::make_unique<testsupport::FixtureDb>(folder.file("county.db"));
        // The rows are chosen for the tests below. ATLANTIC gets no status or call. The awards
        // whose number is empty or null count as not issued, while "Claimed" and "1234" count as
        // issued. The two log rows are identical, so a delete has to pick one of them by rowid.
        fixture->info({{"CALL", "I2ABC"}})
            .county("NY", "ALBANY", {{"w", "W"}, {"call", "K2AA"}})
            .county("NY", "ALLEGANY", {{"w", "C"}, {"call", "W2BB"}})
            .county("NJ", "ATLANTIC")
            .county("MO", "ST. LOUIS CITY", {{"w", "C"}, {"call", "AB1C"}})
            .award("USA-500", 500, 0, {{"number", ""}})
            .award("USA-1000", 1000, 25, {{"number", QVariant()}})
            .award("USA-1500", 1500, 45, {{"number", "Claimed"}})
            .award("USA-2000", 2000, 50, {{"number", "1234"}})
            .log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"county", "ALBANY"}, {"name", "JOE"}})
            .log({{"call", "K2AA"}, {"data", "01/02/2020"}, {"county", "ALBANY"}, {"name", "JOE"}});
        // The fixture's connection is closed before the data module connects, so the data module
        // opens a file that is already fully written.
        fixture->close();
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
        // The tests use award, cty, log, Qcty and Qlog as already open, so the data sets have to
        // be opened after the database is connected.
        dm->openDataSets();
    }

    // Walks from first() until eof and collects one field per row. This leaves the data set at
    // eof, so a caller that needs a row must move again afterwards.
    QStringList column(DataSet& d, const QString& field) {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) out << d.text(field);
        return out;
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<testsupport::FixtureDb> fixture;
    std::unique_ptr<core::TDm> dm;
};

// Award is filtered from the start to levels with an empty or null number, so two of the four rows
// show. Turning the filter off brings back all four.
TEST_F(DataSetTest, AwardShowsOnlyLevelsNotIssued) {
    EXPECT_EQ(column(dm->award, "award"), QStringList({"USA-500", "USA-1000"}));
    dm->award.setFiltered(false);
    EXPECT_EQ(dm->award.recordCount(), 4);
}

// SQL LIKE treats '*' as a plain character, so the bound "*" matches only a status that is
// literally '*'. ATLANTIC, which got no status in SetUp, is the single row expected. Qcty is
// closed before its SQL is replaced and opened again afterwards.
TEST_F(DataSetTest, LikeStarOnStatusSelectsOnlyNeverWorkedCounties) {
    dm->Qcty.close();
    dm->Qcty.setSql("select * from county where w like ?", {"*"});
    dm->Qcty.open();
    EXPECT_EQ(column(dm->Qcty, "county"), QStringList({"ATLANTIC"}));
}

// The filter w='C' keeps ALLEGANY (W2BB) and ST. LOUIS CITY (AB1C). Sorting by call then puts AB1C
// first. Clearing the sort and the filter shows all four counties again.
TEST_F(DataSetTest, FilterAndSortAsTheStartWindowUsesThem) {
    dm->cty.setFilter("w='C'");
    dm->cty.setSort("call");
    EXPECT_EQ(column(dm->cty, "call"), QStringList({"AB1C", "W2BB"}));
    dm->cty.setSort("");
    dm->cty.setFilter("");
    EXPECT_EQ(dm->cty.recordCount(), 4);
}

// Field names are separated by ';' and the values follow in the same order. Locate is
// case-sensitive and matches whole values unless options are given. "AL" as a partial key matches
// both ALBANY and ALLEGANY, and ALBANY is the row it lands on. The options combine with '|', so
// "st. l" finds ST. LOUIS CITY in MO.
TEST_F(DataSetTest, LocateOnFieldListsWithAndWithoutOptions) {
    DataSet& c = dm->cty;
    EXPECT_TRUE(c.locate("county;sigla", {"ALLEGANY", "NY"}));
    EXPECT_EQ(c.text("call"), "W2BB");
    EXPECT_FALSE(c.locate("county;sigla", {"ALLEGANY", "NJ"}));
    EXPECT_EQ(c.text("call"), "W2BB") << "a failed locate keeps the current row";
    EXPECT_TRUE(c.locate("county", {"AL"}, DataSet::PartialKey));
    EXPECT_EQ(c.text("county"), "ALBANY");
    EXPECT_FALSE(c.locate("county", {"albany"}));
    EXPECT_TRUE(c.locate("county", {"albany"}, DataSet::CaseInsensitive));
    EXPECT_TRUE(c.locate("county", {"st. l"}, DataSet::CaseInsensitive | DataSet::PartialKey));
    EXPECT_EQ(c.text("sigla"), "MO");
}

// There are four rows, with recNo counted from zero. The fourth next() at the last row does not
// move: it sets eof, leaves recNo at 3 and sends no afterScroll. A filter that keeps no rows sets
// both bof and eof, and text() then returns an empty string.
TEST_F(DataSetTest, NavigationSetsEofAndBofAndSignalsMoves) {
    DataSet& c = dm->cty;
    QSignalSpy spy(&c, &DataSet::afterScroll);
    c.first();
    EXPECT_TRUE(c.bof());
    c.next();
    c.next();
    c.next();
    EXPECT_FALSE(c.eof());
    c.next();
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(c.recNo(), 3);
    EXPECT_EQ(spy.count(), 4);  // first, then three real moves
    c.setFilter("sigla='TX'");
    EXPECT_TRUE(c.eof());
    EXPECT_TRUE(c.bof());
    EXPECT_EQ(c.text("county"), "");
}

// The log data set refuses both edit and append with DbError. The UPDATE runs outside the data
// set, and processEvents lets the queued table-change signal reach it. After that the data set
// stays on the same rowid and shows the new name. remove() deletes by the current rowid, so the
// identical JOE row survives.
TEST_F(DataSetTest, TheLogsDataSetsAreViewsThatDeleteExactlyTheCurrentRow) {
    DataSet& l = dm->log;
    ASSERT_TRUE(l.locate("call;data;county", {"K2AA", "01/02/2020", "ALBANY"}));
    EXPECT_THROW(l.edit(), core::DbError);
    EXPECT_THROW(l.append(), core::DbError);
    const qint64 id = l.currentRowId();
    core::execSql(dm->database(), "UPDATE log SET name = 'MARY' WHERE rowid = ?", {id});
    QCoreApplication::processEvents();
    EXPECT_EQ(l.currentRowId(), id);
    EXPECT_EQ(l.text("name"), "MARY");
    l.remove();
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log where name='MARY'").toInt(), 0);
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log where name='JOE'").toInt(), 1);
    EXPECT_EQ(l.recordCount(), 1);
    EXPECT_EQ(l.text("name"), "JOE");
}

// The call value is valid, but UTC exceeds its limit, so post() throws. cancel() then drops both
// pending values. Neither the database nor the data set holds the new call afterwards.
TEST_F(DataSetTest, OverLongValueIsRefusedAndNothingIsStored) {
    DataSet& c = dm->cty;
    ASSERT_TRUE(c.locate("county", {"ATLANTIC"}));
    c.edit();
    c.setValue("call", "K2AA");
    c.setValue("UTC", "12.345");  // five characters at most
    EXPECT_THROW(c.post(), core::DbError);
    c.cancel();
    EXPECT_EQ(core::queryValue(dm->database(), "select call from county where county='ATLANTIC'").toString(), "");
    EXPECT_EQ(c.text("call"), "");

}

// The row inserted outside the data set is counted without any requery: the two fixture rows plus
// one make 3. Locate lands on one of the twin K2AA rows, and remove() deletes that row alone,
// which leaves 2.
TEST_F(DataSetTest, AWindowedQueryFollowsAnInsertAndDeletesByRowid) {
    DataSet& q = dm->Qlog;
    core::execSql(dm->database(), "INSERT INTO log (call, county) VALUES ('N0XYZ', 'ATLANTIC')");
    EXPECT_EQ(q.recordCount(), 3);
    ASSERT_TRUE(q.locate("call", {"K2AA"}));
    q.remove();
    EXPECT_EQ(core::queryValue(dm->database(), "select count(*) from log").toInt(), 2);
    EXPECT_EQ(q.recordCount(), 2);
}

// The whole bound value is used as one LIKE pattern, so its quotes and OR match no county and give
// 0 rows. SQLite's LIKE ignores ASCII case, so "st. l%" does match ST. LOUIS CITY.
TEST_F(DataSetTest, QueryValuesAreBoundNotSpliced) {
    dm->Qcty.close();
    dm->Qcty.setSql("select * from county where county like ?", {"ST. L%' OR '1'='1"});
    dm->Qcty.open();
    EXPECT_EQ(dm->Qcty.recordCount(), 0);
    dm->Qcty.close();
    dm->Qcty.setSql("select * from county where county like ?", {"st. l%"});
    dm->Qcty.open();
    EXPECT_EQ(dm->Qcty.text("county"), "ST. LOUIS CITY");
}

}  // namespace

namespace {

// Each column list entry gives a field, a title and an optional width. The titles belong to each
// view, while the data set's own header keeps the field name. Columns appear in list order, and
// fields that are not listed, such as name, are hidden. After last() the selection follows to row
// 1 of the two log rows.
TEST_F(DataSetTest, TwoGridsShowOneDataSetWithTheirOwnTitles) {
    QTableView first, second;
    core::showInGrid(&first, &dm->log, {{"sigla", "ST."}, {"call", "CALL", 60}});
    core::showInGrid(&second, &dm->log, {{"call", "CALL"}, {"sigla", "State"}});
    const int sigla = dm->log.fieldIndex("sigla");
    EXPECT_EQ(first.model()->headerData(sigla, Qt::Horizontal).toString(), "ST.");
    EXPECT_EQ(second.model()->headerData(sigla, Qt::Horizontal).toString(), "State");
    EXPECT_EQ(dm->log.headerData(sigla, Qt::Horizontal).toString(), "sigla");
    EXPECT_EQ(first.horizontalHeader()->visualIndex(sigla), 0);
    EXPECT_EQ(second.horizontalHeader()->visualIndex(sigla), 1);
    EXPECT_TRUE(first.isColumnHidden(dm->log.fieldIndex("name")));
    dm->log.requery();  // a re-query keeps each arrangement
    EXPECT_TRUE(first.isColumnHidden(dm->log.fieldIndex("name")));
    dm->log.last();
    EXPECT_EQ(first.selectionModel()->selectedRows().value(0).row(), 1) << "the grid follows the current row";
}

// The city column starts 20 wide, narrower than "BEVERLY HILLS". After the row is posted in place,
// the grid must widen the data and city columns to at least their contents width.
TEST_F(DataSetTest, AGridWidensItsColumnsToARowWrittenInPlace) {
    // A state without QSOs: the columns start at their given widths, then a QSO fills a row.
    QTableView grid;
    core::showInGrid(&grid, &dm->Qcty, {{"county", "COUNTY", 97}, {"data", "DATE", 20}, {"city", "CITY", 20}});
    const int data = dm->Qcty.fieldIndex("data"), city = dm->Qcty.fieldIndex("city");
    ASSERT_LT(grid.columnWidth(city), grid.fontMetrics().horizontalAdvance("BEVERLY HILLS"));
    ASSERT_TRUE(dm->Qcty.locate("county", {"ATLANTIC"}));
    dm->Qcty.edit();
    dm->Qcty.setValue("data", "12/12/2026");
    dm->Qcty.setValue("city", "BEVERLY HILLS");
    dm->Qcty.post();
    for (int c : {data, city}) EXPECT_GE(grid.columnWidth(c), core::contentsWidth(&grid, c)) << c;
    EXPECT_GT(grid.columnWidth(city), grid.fontMetrics().horizontalAdvance("BEVERLY HILLS"));
}

}  // namespace

namespace {

// A windowed data set over the log answers exactly as a static one over the same query,
// while holding only a few blocks of rows.
TEST_F(DataSetTest, ARequeryTheDatabaseRefusesKeepsTheRowsAndTheRowShown) {
    // The 50 ms busy timeout makes a locked requery fail quickly instead of waiting. The filter on
    // NY leaves ALBANY and ALLEGANY, and last() stands on ALLEGANY.
    core::execSql(dm->database(), "PRAGMA busy_timeout = 50");
    dm->cty.setFilter("sigla='NY'");
    dm->cty.setFiltered(true);
    dm->cty.last();
    QTableView grid;
    grid.setModel(&dm->cty);
    const int logRows = dm->log.recordCount();
    {
        // Another program holds the database for itself.
        QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "other program");
        // BEGIN EXCLUSIVE together with the UPDATE holds the lock on the file until the ROLLBACK
        // below, so each requery inside this block is refused.
        core::execSql(other, "BEGIN EXCLUSIVE");
        core::execSql(other, "UPDATE county SET call = 'N0NE'");
        for (DataSet* d : std::initializer_list<DataSet*>{&dm->cty, &dm->log}) {
            EXPECT_THROW(d->requery(), core::DbError);
            EXPECT_TRUE(d->isActive());
        }
        // The refused requery kept the two filtered rows, the current row and the row count the
        // grid sees.
        EXPECT_EQ(dm->cty.recordCount(), 2);
        EXPECT_EQ(dm->cty.text("county"), "ALLEGANY");
        EXPECT_EQ(grid.model()->rowCount(), 2);
        core::execSql(other, "ROLLBACK");
    }
    core::closeDatabase("other program");
    EXPECT_EQ(dm->log.recordCount(), logRows);  // a windowed data set reads again as it goes
    core::execSql(dm->database(), "UPDATE county SET call = 'K9ZZ' WHERE county = 'ALBANY'");
    // Requery returns to the first row, which is recNo 0 as the next test checks. Under the NY
    // filter that row is ALBANY, so it shows the new call.
    dm->cty.requery();
    EXPECT_EQ(dm->cty.text("call"), "K9ZZ");
    EXPECT_EQ(dm->cty.recordCount(), 2);
}

// A re-query refused by a lock held elsewhere changes nothing a grid sees: no reset, the
// grid's current row and the rows held stay, and the data set answers as before.
TEST_F(DataSetTest, ARefusedRequeryLeavesTheGridsAsTheyWere) {
    // The same check runs for a static table (cty) and the log view. The grid's current row is set
    // to 1 and the state is recorded before the lock is taken. The refused requery must send no
    // model reset and no afterScroll, and must change none of that state.
    core::execSql(dm->database(), "PRAGMA busy_timeout = 50");
    for (DataSet* d : std::initializer_list<DataSet*>{&dm->cty, &dm->log}) {
        SCOPED_TRACE(d->tableName().toStdString());
        QTableView grid;
        grid.setModel(d);
        d->last();
        grid.setCurrentIndex(d->index(1, 0));
        const int rows = d->rowCount(), held = d->rowsInMemory(), at = d->recNo();
        const QString call = d->text("call");
        QSignalSpy resets(d, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy scrolled(d, &DataSet::afterScroll);
        {
            QSqlDatabase other = core::openDatabaseFile(folder.file("county.db"), "other program");
            core::execSql(other, "BEGIN EXCLUSIVE");
            core::execSql(other, "UPDATE county SET call = 'N0NE'");
            EXPECT_THROW(d->requery(), core::DbError);
            EXPECT_EQ(resets.count(), 0);
            EXPECT_EQ(scrolled.count(), 0);
            EXPECT_EQ(grid.currentIndex().row(), 1);
            EXPECT_EQ(d->rowCount(), rows);
            EXPECT_EQ(d->rowsInMemory(), held);
            EXPECT_EQ(d->recNo(), at);
            EXPECT_EQ(d->text("call"), call);
            core::execSql(other, "ROLLBACK");
        }
        core::closeDatabase("other program");
        // Once the other connection is closed, the requery succeeds and moves to the first row.
        d->requery();
        EXPECT_EQ(d->recNo(), 0);
    }
}

// Builds 1500 log rows and opens nothing in SetUp: each test opens the static table and the
// windowed view itself, over the same SQL, through openBoth or setTableName.
class WindowedDataSetTest : public ::testing::Test {
protected:
    // With k = i % 400, each key below 300 occurs four times and each key from 300 to 399 three
    // times. So the last row, i = 1499, has k = 299.
    static constexpr int kRows = 1500;  // more rows than a windowed data set keeps

    void SetUp() override {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info();
            // All rows are written in one transaction, and the fixture goes out of scope before
            // the data module connects.
            core::Transaction t(f.db());
            for (int i = 0; i < kRows; ++i) {
                // Rows with the same key are alike in every field, so both data sets agree
                // on their order; some calls are in lower case, some counties null or empty.
                const int k = i % 400;
                const QString call = QStringLiteral("K%1A").arg(k);
                static const char* names[] = {"ALBANY", "ESSEX", "ST. LAWRENCE", "BRONX", "erie", "KINGS", "QUEENS"};
                // Every 13th key has a null county and the key after it an empty one. The other
                // keys take names[k % 7], and "erie" is the only lower-case name among them.
                const QVariant county = k % 13 == 0 ? QVariant() : k % 13 == 1 ? QVariant("") : QVariant(names[k % 7]);
                // For example, the key 7 is stored as "k7a", in lower case. Odd keys are NY and
                // even keys TX. The date for k = 200 is "05/08/2000": 200 % 28 + 1 gives day 05,
                // 200 / 28 % 12 + 1 gives month 08, and 200 / 336 adds nothing to the year 2000.
                f.log({{"call", k % 50 == 7 ? call.toLower() : call},
                       {"county", county},
                       {"sigla", k % 2 ? "NY" : "TX"},
                       {"data", QStringLiteral("%1/%2/%3").arg(k % 28 + 1, 2, 10, QLatin1Char('0')).arg(k / 28 % 12 + 1, 2, 10, QLatin1Char('0')).arg(2000 + k / 336)},
                       {"name", QStringLiteral("OP%1").arg(k)}});
            }
            t.commit();
        }
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
    }
    // Each data set is closed before its SQL and values are replaced and reopened, so both always
    // run the same query.
    void openBoth(const QString& sql, const QVariantList& values = {}) {
        for (DataSet* d : std::initializer_list<DataSet*>{&whole, &windowed}) {
            d->close();
            d->setSql(sql, values);
            d->open();
        }
    }
    // A row's key is its county, call and date joined with '|'. The walk leaves the data set at
    // eof.
    static QStringList rows(DataSet& d) {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) out << d.text("county") + '|' + d.text("call") + '|' + d.text("data");
        return out;
    }
    // Puts recNo in front of the row key, so a comparison checks both the position and the row.
    static QString current(DataSet& d) {
        return QString::number(d.recNo()) + ' ' + d.text("county") + '|' + d.text("call") + '|' + d.text("data");
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
    core::StaticTable whole{core::TDm::kCounty};
    core::WindowedView windowed{core::TDm::kCounty};
};

// The three queries are ordered by two fields, filtered by a bound sigla and ordered by date text,
// and left without any order. The tests bind "NY" only when the SQL holds a '?'.
const char* const kOrders[] = {
    "select * from log order by county, call",
    "select * from log\nwhere sigla = ?\norder by data",
    "select * from log",
};

// The whole walk must hold fewer than 1100 of the 1500 rows at once. Going back 130 rows from the
// last row crosses a block's edge. A position past the end leaves recNo where it was.
TEST_F(WindowedDataSetTest, NavigationAndCountsAsAStaticDataSet) {
    for (const char* sql : kOrders) {
        SCOPED_TRACE(sql);
        const QVariantList values = QString(sql).contains('?') ? QVariantList{"NY"} : QVariantList{};
        openBoth(sql, values);
        EXPECT_LE(windowed.rowsInMemory(), 129) << "opening reads the first block only";
        EXPECT_EQ(rows(windowed), rows(whole));
        EXPECT_EQ(windowed.recordCount(), whole.recordCount());
        EXPECT_LT(windowed.rowsInMemory(), 1100);
        whole.last();
        windowed.last();
        EXPECT_EQ(current(windowed), current(whole));
        EXPECT_TRUE(windowed.eof());
        for (int i = 0; i < 130; ++i) {  // back over a block's edge
            whole.prior();
            windowed.prior();
        }
        EXPECT_EQ(current(windowed), current(whole));
        whole.setRecNo(257);
        windowed.setRecNo(257);
        EXPECT_EQ(current(windowed), current(whole));
        windowed.setRecNo(100000);
        EXPECT_EQ(windowed.recNo(), 257) << "a row that does not exist is not chosen";
    }
}

// Each locate starts from the first row in both data sets, so the position it finds can be
// compared directly. Every case runs against every query in kOrders.
TEST_F(WindowedDataSetTest, LocateAsAStaticDataSet) {
    struct Case {
        const char* fields;
        QVariantList values;
        int options;
    };
    const std::vector<Case> cases = {
        {"call", {"K57A"}, DataSet::NoOptions},
        {"call", {"k57a"}, DataSet::NoOptions},  // stored in upper case: not found with case
        {"call", {"K7A"}, DataSet::NoOptions},   // stored in lower case
        {"call", {"K7A"}, DataSet::CaseInsensitive},
        {"call", {"K39"}, DataSet::PartialKey},
        {"call", {"k39"}, DataSet::PartialKey},
        {"call", {"k39"}, DataSet::PartialKey | DataSet::CaseInsensitive},  // few calls begin so
        {"call", {"k1"}, DataSet::PartialKey | DataSet::CaseInsensitive},   // hundreds do
        {"call", {"K_"}, DataSet::PartialKey},  // no wildcard in a partial key
        {"county;call", {"", "K1A"}, DataSet::NoOptions},   // an empty county
        {"county;call", {"", "K13A"}, DataSet::NoOptions},  // a null county
        {"county;sigla", {"st. l", "NY"}, DataSet::PartialKey | DataSet::CaseInsensitive},
        {"call;county;data", {"K200A", "ESSEX", "05/08/2000"}, DataSet::NoOptions},
        {"name", {"OP399"}, DataSet::NoOptions},
    };
    for (const char* sql : kOrders) {
        const QVariantList values = QString(sql).contains('?') ? QVariantList{"NY"} : QVariantList{};
        openBoth(sql, values);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sql) + " / " + c.fields + " = " + c.values.last().toString().toStdString());
            whole.first();
            windowed.first();
            const bool found = whole.locate(c.fields, c.values, c.options);
            EXPECT_EQ(windowed.locate(c.fields, c.values, c.options), found);
            EXPECT_EQ(current(windowed), current(whole));
        }
    }
}

// A case-free Locate narrows the rows by the ASCII letters sought; the Kelvin sign and the
// long s fold to k and s as well, and the texts holding them are found in their place.
TEST_F(WindowedDataSetTest, CaseFreeLocateFindsLettersThatFoldToAsciiOnes) {
    // Under Unicode case folding the Kelvin sign (U+212A) folds to 'k' and the long s (U+17F) to
    // 's'. Each wanted value is tried both case-free and as a case-free partial key.
    const QString kelvin = QString(QChar(0x212A)), longS = QString(QChar(0x17F));
    struct Added {
        QString call;
        const char* county;
    };
    // ESSEX before KINGS by county; by rowid the ASCII call of each pair comes first.
    for (const Added& a : std::vector<Added>{{"K1AB", "KINGS"}, {kelvin + "1AB", "ESSEX"}, {"W" + longS + "1", "ALBANY"},
                                             {"WS1", "BRONX"}, {"N2" + kelvin + longS, "ERIE"}, {kelvin + "9Z", "QUEENS"}})
        core::execSql(dm->database(), "INSERT INTO log (call, county, sigla, data) VALUES (?, ?, 'NY', '01/01/2001')",
                      {a.call, a.county});
    const QVariantList wanted = {"k1ab", "K1A", "ws1", "WS", "n2ks", "N2K", "k9", "K9Z", "w" + longS, kelvin + "1", "k1"};
    for (const char* sql : kOrders) {
        const QVariantList values = QString(sql).contains('?') ? QVariantList{"NY"} : QVariantList{};
        openBoth(sql, values);
        for (const QVariant& want : wanted)
            for (int options : {int(DataSet::CaseInsensitive), DataSet::CaseInsensitive | DataSet::PartialKey}) {
                SCOPED_TRACE(std::string(sql) + " / " + want.toString().toStdString() + " / " + std::to_string(options));
                whole.first();
                windowed.first();
                const bool found = whole.locate("call", {want}, options);
                EXPECT_EQ(windowed.locate("call", {want}, options), found);
                EXPECT_EQ(current(windowed), current(whole));
            }
    }
}

// In a filter, like takes '*' and '?' as wildcards and "= null" tests for null. Filtering is
// switched on once for both data sets, and then each filter replaces the one before. Every filter
// must keep at least one row. A field that does not exist is refused already in setFilter.
TEST_F(WindowedDataSetTest, FiltersAsAStaticDataSet) {
    const char* filters[] = {
        "county='essex'",
        "county like 'st*' or county = null",
        "not (sigla = 'NY') and call > 'K2'",
        "county is null or county = ''",
        "county <> 'ERIE' and not county like '?SSEX'",
        "name >= 'OP39'",
    };
    openBoth(kOrders[0]);
    for (DataSet* d : std::initializer_list<DataSet*>{&whole, &windowed}) d->setFiltered(true);
    for (const char* filter : filters) {
        SCOPED_TRACE(filter);
        whole.setFilter(filter);
        windowed.setFilter(filter);
        EXPECT_EQ(rows(windowed), rows(whole));
        EXPECT_GT(windowed.recordCount(), 0);
        EXPECT_EQ(windowed.locate("call", {"K200A"}), whole.locate("call", {"K200A"}));
        EXPECT_EQ(current(windowed), current(whole));
    }
    EXPECT_THROW(windowed.setFilter("nosuchfield = 'X'"), core::DbError);
}

TEST_F(WindowedDataSetTest, GridsReadTheRowsInPieces) {
    // Setting only the table name opens the whole LOG table, with no condition and no order.
    windowed.setTableName("LOG");
    windowed.open();
    QTableView grid;
    grid.setModel(&windowed);
    EXPECT_LE(windowed.rowCount(), 1) << "no count, no rows read for the grid yet";
    while (windowed.canFetchMore({})) windowed.fetchMore({});
    EXPECT_EQ(windowed.rowCount(), kRows);
    EXPECT_EQ(windowed.data(windowed.index(kRows - 1, windowed.fieldIndex("name"))).toString(), "OP299");
    EXPECT_EQ(windowed.data(windowed.index(0, windowed.fieldIndex("name"))).toString(), "OP0");
    EXPECT_LT(windowed.rowsInMemory(), 1100);
}

// K58A is first stored under ST. LAWRENCE, since 58 % 7 = 2. The UPDATE is made outside the data
// set, and the view keeps the same rowid current. The row moves to sit just after the null and
// empty counties, which sort first in ascending order.
TEST_F(WindowedDataSetTest, AnEditedRowMovesToItsPlaceAndADeletedOneMakesRoom) {
    openBoth(kOrders[0]);
    ASSERT_TRUE(windowed.locate("call", {"K58A"}));
    const qint64 id = windowed.currentRowId();
    core::execSql(dm->database(), "UPDATE log SET county = 'AAA FIRST' WHERE rowid = ?", {id});
    EXPECT_EQ(windowed.currentRowId(), id);
    // Its new place: after the rows without a county, which come first.
    EXPECT_EQ(windowed.recNo(), core::queryValue(dm->database(), "select count(*) from log where county is null or county = ''").toInt());
    EXPECT_GT(windowed.recNo(), 0);
    windowed.next();
    windowed.prior();
    EXPECT_EQ(windowed.currentRowId(), id);

    // A block holds 128 rows, so row 128 is the first row of the second block. After remove() the
    // position stays at 128 and shows the row that followed. The static table needs a requery to
    // see the deletion.
    windowed.setRecNo(128);  // the first row of the second block
    const QString after = [&] {
        windowed.next();
        const QString t = current(windowed);
        windowed.prior();
        return t.mid(t.indexOf(' '));
    }();
    windowed.remove();
    EXPECT_EQ(windowed.recNo(), 128);
    EXPECT_EQ(current(windowed).mid(current(windowed).indexOf(' ')), after);
    whole.requery();
    EXPECT_EQ(rows(windowed), rows(whole));
    EXPECT_EQ(windowed.recordCount(), kRows - 1);
}

}  // namespace

namespace {

// What tells the windowed data sets of a change: every write to a table counts, however
// it was made, and a rollback counts for every table; the change signal comes once for a
// run of writes, through the event loop.
TEST(TableChanges, EveryWriteToTheTableCountsHoweverItWasMade) {
    // Two log rows are written so the delete without a WHERE below has rows to remove.
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info().county("NY", "ALBANY").log({{"call", "K1A"}}).log({{"call", "K2B"}});
    }
    core::TDm dm;
    dm.connectDatabase();
    // The per-table counts compare table names without regard to case, so "LOG" and "log" read the
    // same count.
    const auto changes = core::TableChanges::of(dm.database());
    ASSERT_TRUE(changes);
    QSignalSpy told(changes.get(), &core::TableChanges::changed);
    const char* const writes[] = {
        "INSERT INTO log (call) VALUES ('K3C')",
        "UPDATE log SET name = 'X' WHERE call = 'K3C'",
        "DELETE FROM log WHERE call = 'K3C'",
        "DELETE FROM log",  // SQLite empties the table without reporting its rows
    };
    for (const char* write : writes) {
        // Each write, whatever statement made it, must raise log's count. That includes the DELETE
        // without a WHERE, which SQLite carries out without reporting its rows.
        const quint64 before = changes->changesTo("LOG");
        core::execSql(dm.database(), write);
        EXPECT_GT(changes->changesTo("log"), before) << write;
    }
    const quint64 log = changes->changesTo("LOG");
    core::execSql(dm.database(), "UPDATE county SET w = 'W'");
    EXPECT_EQ(changes->changesTo("LOG"), log) << "a write to another table";
    {
        // The transaction goes out of scope without commit(), and its rollback raises the count of
        // every table, log included.
        core::Transaction t(dm.database());
        core::execSql(dm.database(), "INSERT INTO county (sigla, county) VALUES ('NJ', 'ATLANTIC')");
    }  // rolled back
    EXPECT_GT(changes->changesTo("LOG"), log) << "a rollback";
    // No change signal arrives while the writes run. After one pass of the event loop, exactly one
    // signal has arrived for all of them.
    EXPECT_EQ(told.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.count(), 1);
}

}  // namespace
