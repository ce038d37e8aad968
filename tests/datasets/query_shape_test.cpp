// The shape of a data set's query, and what each kind of data set does with it: a
// windowed view opens only a query it can read a block at a time, a static table opens
// any query.
#include "connection/database.h"
#include "connection/db_error.h"
#include "countydb/data_module.h"
#include "datasets/query_shape.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

using core::QueryShape;

// Every query here must be pageable. "" and [] quoting is stripped from names, and asc or a
// trailing semicolon are accepted. Words inside parentheses, string literals and comments do not
// end the condition or start a clause. ofTable keeps the name as given ("LOG"), with no condition
// and no order.
TEST(QueryShape, APlainQueryGivesItsTableConditionAndOrder) {
    struct Case {
        const char* sql;
        const char* table;
        const char* where;
        QStringList order;
    };
    const Case cases[] = {
        {"select * from log", "log", "", {}},
        {"SELECT * FROM log\nWHERE county LIKE ?\norder by county,call", "log", "county LIKE ?", {"county", "call"}},
        {"select * from log where sigla = ? order by county asc, call;", "log", "sigla = ?", {"county", "call"}},
        {"select * from \"log\" order by \"county\", [call]", "log", "", {"county", "call"}},
        // Words inside brackets, texts and comments are not clauses.
        {"select * from log where county in (select county from county where w = 'W' order by county limit 3) order by call",
         "log", "county in (select county from county where w = 'W' order by county limit 3)", {"call"}},
        {"select * from log where name = 'order by x' or call = 'x limit 1'", "log", "name = 'order by x' or call = 'x limit 1'", {}},
        {"select * from log -- order by name desc\nwhere call = ? /* limit 5 */", "log", "call = ?", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QueryShape s = QueryShape::of(c.sql);
        // On failure the refusal reason is printed, and for these queries it should be empty.
        EXPECT_TRUE(s.pageable()) << s.notPageable.toStdString();
        EXPECT_EQ(s.table, c.table);
        EXPECT_EQ(s.where, c.where);
        EXPECT_EQ(s.orderBy, c.order);
    }
    const QueryShape t = QueryShape::ofTable("LOG");
    EXPECT_TRUE(t.pageable());
    EXPECT_EQ(t.table, "LOG");
    EXPECT_TRUE(t.where.isEmpty() && t.orderBy.isEmpty());
}

// Queries no windowed view can page; where they still read every column of one table,
// a static table over them writes back to it.
TEST(QueryShape, AnyOtherQueryIsNotPageableAndSaysWhy) {
    // The expected reason has only to appear in notPageable, in any case. The table is still
    // filled in when the query reads every column of one table and only its order, LIMIT, alias or
    // index keeps it from being paged.
    struct Case {
        const char* sql;
        const char* table;  // empty: not one table read whole
        const char* why;
    };
    const Case cases[] = {
        {"select call, county from log", "", "columns"},
        {"select distinct * from log", "", "distinct"},
        {"select * from log join county using (county)", "", "joins"},
        {"select * from log, county where log.county = county.county", "", "joins"},
        {"select * from log group by county", "", "groups"},
        {"select * from log where call = ? union select * from log", "", "several queries"},
        {"select * from (select * from log)", "", "one table"},
        {"select * from main.log", "", "schema"},
        {"with l as (select * from log) select * from l", "", "not a SELECT"},
        {"select * from log where name = 'open", "", "not closed"},
        {"select * from log order by county desc", "log", "descending"},
        {"select * from log order by 2", "log", "place"},
        {"select * from log order by upper(call)", "log", "expression"},
        {"select * from log order by county collate nocase", "log", "expression"},
        {"select * from log limit 5", "log", "LIMIT"},
        {"select * from log where sigla = ? limit 5 offset 2", "log", "LIMIT"},
        {"select * from log l where l.sigla = ?", "log", "another name"},
        {"select * from log indexed by log_call where call = ?", "log", "index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QueryShape s = QueryShape::of(c.sql);
        EXPECT_FALSE(s.pageable());
        EXPECT_TRUE(s.notPageable.contains(c.why, Qt::CaseInsensitive)) << s.notPageable.toStdString();
        EXPECT_EQ(s.table, c.table);
    }
}

// The 40 log rows are K00 to K39, with odd numbers in ESSEX and even numbers in ALBANY, so each
// county has 20 rows.
class QueryOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info().county("NY", "ALBANY").county("NY", "ESSEX").county("NY", "KINGS").county("NJ", "ATLANTIC");
            // The number is padded to two digits, so i = 5 gives "K05".
            for (int i = 0; i < 40; ++i)
                f.log({{"call", QStringLiteral("K%1").arg(i, 2, 10, QChar('0'))}, {"county", i % 2 ? "ESSEX" : "ALBANY"}, {"sigla", "NY"}});
        }
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
    }
    // Walks the data set from first() to eof and collects one field per row.
    QStringList calls(core::DataSet& d, const char* field) {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) out << d.text(field);
        return out;
    }
    // Runs the reference SQL directly on the data module's connection with positional bindings,
    // and returns the first column of each row.
    QStringList sqlColumn(const QString& sql, const QVariantList& values) {
        QSqlQuery q(dm->database());
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
};

// Refused at open, naming the query; nothing is read whole in its place.
TEST_F(QueryOpenTest, AWindowedViewRefusesAQueryItCannotPage) {
    // Each of these queries must be refused when the view opens. The DbError message must contain
    // the SQL, and afterwards the view must be inactive with no rows counted and none held.
    for (const char* sql : {"select call, county from log", "select * from log order by county desc", "select * from log order by 2",
                            "select * from log limit 5", "select * from log group by county", "select * from log, county"}) {
        SCOPED_TRACE(sql);
        core::WindowedView view(core::TDm::kCounty);
        view.setSql(sql);
        try {
            view.open();
            ADD_FAILURE() << "opened";
        } catch (const core::DbError& e) {
            EXPECT_TRUE(e.message().contains(sql)) << e.message().toStdString();
        }
        EXPECT_FALSE(view.isActive());
        EXPECT_EQ(view.rowCount(), 0);
        EXPECT_EQ(view.rowsInMemory(), 0);
    }
    // A pageable query with a bound condition still opens normally and counts the 20 ESSEX rows.
    core::WindowedView view(core::TDm::kCounty);
    view.setSql("select * from log where county = ? order by call", {"ESSEX"});
    view.open();
    EXPECT_EQ(view.recordCount(), 20);
}

// Any query, a LIMIT included; one that reads every column of one table writes back to it.
TEST_F(QueryOpenTest, AStaticTableOpensAnyQuery) {
    struct Case {
        const char* sql;
        QVariantList values;
        const char* field;
        const char* same;  // the query SQLite runs for the same rows
        bool editable;
    };
    // The first three cases select every column of a single table, even with DESC, LIMIT and
    // OFFSET, so they can be edited. A list of columns or a GROUP BY makes edit() throw.
    const Case cases[] = {
        {"select * from county where sigla = ? limit 2", {"NY"}, "county", "select county from county where sigla = ? limit 2", true},
        {"select * from county order by county desc limit 2 offset 1", {}, "county",
         "select county from county order by county desc limit 2 offset 1", true},
        {"select * from log where county = ? order by call desc limit 3", {"ESSEX"}, "call",
         "select call from log where county = ? order by call desc limit 3", true},
        {"select call, county from log order by 2, 1 limit 4", {}, "call", "select call, county from log order by 2, 1 limit 4", false},
        {"select sigla, count(*) as n from county group by sigla", {}, "sigla", "select sigla from county group by sigla", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        core::StaticTable table(core::TDm::kCounty);
        table.setSql(c.sql, c.values);
        ASSERT_NO_THROW(table.open());
        // The static table must return the same values in the same order as SQLite gives for the
        // reference query.
        EXPECT_EQ(calls(table, c.field), sqlColumn(c.same, c.values));
        table.first();
        if (c.editable) {
            EXPECT_NO_THROW(table.edit());
            // cancel() directly after edit() leaves nothing to write, so the next case starts with
            // the rows unchanged.
            table.cancel();
        } else {
            EXPECT_THROW(table.edit(), core::DbError);
        }
    }
}

}  // namespace
