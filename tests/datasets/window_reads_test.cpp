// The rows of a long list of the log read far from those held (a Search Call that lands
// past the first block, the scroll bar dragged to the middle): SQLite does as much work
// for them on a list twenty times as long, as only the rows near them and those of their
// own county are passed over.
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

constexpr int kPerCounty = 40;
const QString kMiddleCall = QStringLiteral("W1MID");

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
QString callName(int k) { return QStringLiteral("K%1").arg(k, 2, 10, QChar('0')); }

// The previous QSOs of every county holding a "C" on a log of that many counties of 40
// QSOs each (calls K00 to K39 in each, written in an order other than the list's), W1LOW
// logged once in the first county and W1MID in the middle one, each after the county's
// K39. The database has no statistics,
// as a user's has not. The list is opened (its first block read) and prepare runs, as
// what the user did before; then the steps of SQLite's machine for work are counted.
using Work = std::function<void(WindowedView&)>;
long stepsOnLog(int counties, const Work& prepare, const Work& work) {
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info();
        for (const QString& s : core::logIndexStatements()) f.exec(s);
        core::Transaction t(f.db());
        for (int k = kPerCounty - 1; k >= 0; --k)
            for (int c = 0; c < counties; ++c)
                f.log({{"call", callName(k)}, {"county", countyName((c * 7) % counties)}, {"sigla", "NY"}});
        f.log({{"call", kMiddleCall}, {"county", countyName(counties / 2)}, {"sigla", "NY"}});
        f.log({{"call", "W1LOW"}, {"county", countyName(0)}, {"sigla", "NY"}});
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
    prepare(q);
    SqliteSteps counter(dm.database());
    work(q);
    return counter.steps();
}

QString callAt(WindowedView& q, int row) { return q.index(row, q.fieldIndex("call")).data().toString(); }

TEST(WindowReads, ARowFarFromThoseHeldCostsAsMuchOnALongListAsOnAShortOne) {
    struct Case {
        const char* what;
        Work prepare;
        Work work;
    };
    const Case cases[] = {
        {"Search Call lands in the middle, rows before it in its block",
         [](WindowedView& q) { ASSERT_TRUE(q.locate("call", {"K1"}, DataSet::PartialKey)); },
         [](WindowedView& q) {
             ASSERT_TRUE(q.locate("call", {"W1M"}, DataSet::PartialKey | DataSet::CaseInsensitive));
             EXPECT_EQ(q.text("call"), kMiddleCall);
             EXPECT_EQ(callAt(q, q.recNo() - 3), callName(kPerCounty - 3));
         }},
        {"Search Call lands past the first block, near the start",
         [](WindowedView& q) { ASSERT_TRUE(q.locate("call", {"K1"}, DataSet::PartialKey)); },
         [](WindowedView& q) {
             ASSERT_TRUE(q.locate("call", {"W1L"}, DataSet::PartialKey | DataSet::CaseInsensitive));
             EXPECT_EQ(q.recNo(), kPerCounty);
             EXPECT_EQ(callAt(q, kPerCounty - 5), callName(kPerCounty - 5));
         }},
        {"the grid shows rows far into the counted list",
         [](WindowedView& q) {
             q.recordCount();
             callAt(q, q.rowCount() / 4 * 3);  // the rows counted per county are read here
         },
         [](WindowedView& q) {
             const int far = q.rowCount() / 4 + 6;  // after W1LOW, before W1MID
             EXPECT_EQ(callAt(q, far), callName((far - 1) % kPerCounty));
             EXPECT_EQ(callAt(q, far + 20), callName((far + 19) % kPerCounty));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long shortList = stepsOnLog(20, c.prepare, c.work);
        const long longList = stepsOnLog(400, c.prepare, c.work);
        EXPECT_LT(longList, 2 * shortList) << "long " << longList << ", short " << shortList;
    }
}

}  // namespace
