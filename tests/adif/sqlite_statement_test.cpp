// Texts bound to a statement reach the database as UTF-8, exactly as the encoder writes them,
// whatever their characters, and a text given while a query runs never disturbs the row it
// is on.
#include "adif/sqlite_statement.h"
#include "connection/db_error.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {

class SqliteStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        adif::SqliteStatement(db, QStringLiteral("CREATE TABLE t (n INTEGER, a, b, c)")).exec();
    }
    void TearDown() override { QSqlDatabase::removeDatabase(kName); }
    static QSqlDatabase db() { return QSqlDatabase::database(kName, false); }
    // The stored value of column of row n: its type and its bytes in hex.
    static QString stored(int n, const char* column) {
        adif::SqliteStatement q(db(), QStringLiteral("SELECT typeof(%1) || ' ' || hex(%1) FROM t WHERE n = ?").arg(column));
        q.bind(0, qint64(n));
        const QString v = q.next() ? q.text(0) : QStringLiteral("no row");
        q.reset();
        return v;
    }
    static inline const QString kName = QStringLiteral("sqlite_statement_test");
};

TEST_F(SqliteStatementTest, TextsAreStoredAsTheirUtf8) {
    const struct {
        const char* what;
        QString text;
        const char* stored;
    } cases[] = {
        {"ASCII", QStringLiteral("K1ABC"), "text 4B31414243"},
        {"empty", QStringLiteral(""), "text "},
        {"null", QString(), "text "},
        {"the last ASCII character", QString(QChar(0x7F)), "text 7F"},
        {"the first that is not", QString(QChar(0x80)), "text C280"},
        {"a NUL inside", QString::fromUtf16(u"A\0B", 3), "text 410042"},
        {"letters not ASCII", QStringLiteral("Doña Ana"), "text 446FC3B16120416E61"},
        {"a surrogate pair", QString::fromUtf16(u"K\U0001F3D4"), "text 4BF09F8F94"},
        {"a lone surrogate", QString::fromUtf16(u"A\xD800" u"B", 3), "text 41EFBFBD42"},
    };
    adif::SqliteStatement insert(db(), QStringLiteral("INSERT INTO t (n, a, b, c) VALUES (?, ?, ?, ?)"));
    int n = 0;
    for (const auto& c : cases) {
        // Beside an ASCII text and a text not ASCII, in either order, and given twice.
        insert.bind(0, qint64(++n));
        insert.bind(1, QStringLiteral("Ñ"));
        insert.bind(2, QStringLiteral("placeholder given again"));
        insert.bind(1, c.text);
        insert.bind(2, QStringLiteral("W1AW"));
        insert.bind(3, QStringLiteral("ÿ"));
        insert.exec();
        EXPECT_EQ(stored(n, "a"), QLatin1String(c.stored)) << c.what;
        EXPECT_EQ(stored(n, "b"), QLatin1String("text 57314157")) << c.what;
        EXPECT_EQ(stored(n, "c"), QLatin1String("text C3BF")) << c.what;
    }
    // A run binds only the texts given for it: the others are NULL.
    insert.bind(0, qint64(++n));
    insert.bind(2, QStringLiteral("x"));
    insert.exec();
    EXPECT_EQ(stored(n, "a"), QLatin1String("null "));
    EXPECT_EQ(stored(n, "b"), QLatin1String("text 78"));
}

TEST_F(SqliteStatementTest, ATextGivenWhileAQueryRunsLeavesItsRowAlone) {
    adif::SqliteStatement q(db(), QStringLiteral("SELECT ?1 FROM (SELECT 1 UNION ALL SELECT 2)"));
    q.bind(0, QStringLiteral("KL7ÑA"));
    ASSERT_TRUE(q.next());
    q.bind(0, QString(100000, QChar('x')));  // given for a later run; the buffers grow
    EXPECT_EQ(q.utf8(0), QUtf8StringView("KL7ÑA"));
    EXPECT_THROW(q.next(), core::DbError);  // a text cannot be bound while the query runs
    q.bind(0, QStringLiteral("N8ZMD"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("N8ZMD"));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.next());
}

}  // namespace
