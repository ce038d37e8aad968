// The rows of a long list of the log read far from those held (a Search Call that lands
// past the first block, the scroll bar dragged to the middle, the row found again after
// Delete QSO on the last row): SQLite does as much work for them on a list twenty times
// as long, of as many counties, as only the rows near them are passed over.
#include "countydb/data_module.h"
#include "connection/database.h"
#include "connection/table_tally.h"
#include "countydb/schema.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QSqlDriver>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using core::DataSet;
using core::WindowedView;

constexpr int kCounties = 40;

// Counts the steps of SQLite's virtual machine on a connection while it lives.
class SqliteSteps {
public:
    explicit SqliteSteps(const QSqlDatabase& db) : handle_(*static_cast<sqlite3* const*>(db.driver()->handle().constData())) {
        sqlite3_progress_handler(handle_, 1, &SqliteSteps::step, this);
    }
    ~SqliteSteps() { sqlite3_progress_handler(handle_, 0, nullptr, nullptr); }
    long steps() const { return steps_; }

private:
    static int step(void* self) {
        ++static_cast<SqliteSteps*>(self)->steps_;
        return 0;
    }
    sqlite3* handle_;
    long steps_ = 0;
};

QString countyName(int c) { return QStringLiteral("C%1").arg(c, 3, 10, QChar('0')); }
QString callName(int k) { return QStringLiteral("K%1").arg(k, 3, 10, QChar('0')); }

// The previous QSOs of every county holding a "C" on a log of 40 counties with perCounty
// QSOs each (calls K000 and on in each, written in an order other than the list's), and
// A1LOW and A1MID logged once, each the first of its county: the second county and the
// middle one. The database has no statistics, as a user's has not. The list is opened
// (its first block read) and prepare runs, as what the user did before; then the steps
// of SQLite's machine for work are counted.
using Work = std::function<void(WindowedView&, int perCounty)>;
long stepsOnLog(int perCounty, const Work& prepare, const Work& work) {
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info();
        for (const QString& s : core::logIndexStatements()) f.exec(s);
        core::Transaction t(f.db());
        for (int k = perCounty - 1; k >= 0; --k)
            for (int c = 0; c < kCounties; ++c)
                f.log({{"call", callName(k)}, {"county", countyName((c * 7) % kCounties)}, {"sigla", "NY"}});
        f.log({{"call", "A1MID"}, {"county", countyName(kCounties / 2)}, {"sigla", "NY"}});
        f.log({{"call", "A1LOW"}, {"county", countyName(1)}, {"sigla", "NY"}});
        t.commit();
    }
    core::TDm dm;
    dm.connectDatabase();
    const std::shared_ptr<core::TableTally> tally = core::TableTally::of(dm.database(), "LOG");
    EXPECT_TRUE(tally && tally->ready());
    WindowedView& q = dm.Qlog;
    q.setSql("SELECT * FROM log\nWHERE county LIKE ?\norder by county,call", {"%C%"});
    q.setWindowSize(16, 4);
    q.open();
    prepare(q, perCounty);
    SqliteSteps counter(dm.database());
    work(q, perCounty);
    return counter.steps();
}

QString callAt(WindowedView& q, int row) { return q.index(row, q.fieldIndex("call")).data().toString(); }

TEST(WindowReads, ARowFarFromThoseHeldCostsAsMuchOnALongListAsOnAShortOne) {
    struct Case {
        const char* what;
        Work prepare;
        Work work;
    };
    // Rows 0 to perCounty - 1 are the first county's, then A1LOW; from there on, up to the
    // middle county, row r holds the call r - 1 of its county.
    const Work locateK0 = [](WindowedView& q, int) { ASSERT_TRUE(q.locate("call", {"K0"}, DataSet::PartialKey)); };
    const Case cases[] = {
        {"Search Call lands past the first block, near the start, with rows before it in its block", locateK0,
         [](WindowedView& q, int perCounty) {
             ASSERT_TRUE(q.locate("call", {"A1L"}, DataSet::PartialKey | DataSet::CaseInsensitive));
             EXPECT_EQ(q.recNo(), perCounty);
             EXPECT_EQ(callAt(q, perCounty - 3), callName(perCounty - 3));
         }},
        {"Search Call lands in the middle", locateK0,
         [](WindowedView& q, int perCounty) {
             ASSERT_TRUE(q.locate("call", {"A1M"}, DataSet::PartialKey | DataSet::CaseInsensitive));
             EXPECT_EQ(q.recNo(), kCounties / 2 * perCounty + 1);
             EXPECT_EQ(callAt(q, q.recNo() - 1), callName(perCounty - 1));
         }},
        {"the grid shows rows far into the counted list",
         [](WindowedView& q, int) {
             q.recordCount();
             callAt(q, q.rowCount() / 4 * 3);  // the rows counted per county are read here
         },
         [](WindowedView& q, int perCounty) {
             const int far = kCounties / 4 * perCounty + 7;
             EXPECT_EQ(callAt(q, far), callName((far - 1) % perCounty));
             EXPECT_EQ(callAt(q, far + 9), callName((far + 8) % perCounty));
         }},
        {"Delete QSO on the last row of the list: the row now last is found",
         [](WindowedView& q, int) { q.last(); },
         [](WindowedView& q, int perCounty) {
             const int last = q.recNo();
             q.remove();
             EXPECT_EQ(q.recNo(), last - 1);
             EXPECT_EQ(q.text("call"), callName(perCounty - 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long shortList = stepsOnLog(20, c.prepare, c.work);
        const long longList = stepsOnLog(420, c.prepare, c.work);
        EXPECT_LT(longList, 2 * shortList) << "long " << longList << ", short " << shortList;
    }
}

}  // namespace
