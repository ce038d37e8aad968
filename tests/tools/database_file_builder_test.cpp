// The main the database-building tools share: its exit codes and messages, and an
// output that is only ever replaced by a database filled to the end.
#include "tools/database_file_builder.h"

#include "connection/database.h"
#include "connection/db_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A tool that stores its input in a table; the input "fail" fails after the first write.
const tools::DatabaseFileTool kTool{"buildtest", "<seed>", [](const QSqlDatabase& db, const QString& input) {
                                        core::execSql(db, QStringLiteral("CREATE TABLE t(v TEXT)"));
                                        core::execSql(db, QStringLiteral("INSERT INTO t VALUES (?)"), {input});
                                        if (input == u"fail") throw core::DbError(QStringLiteral("no seed"));
                                    }};

// The value the tool stored in the database file, or an empty text when it holds none.
QString storedValue(const QString& file) {
    QString value;
    try {
        const QSqlDatabase db = core::openDatabaseFile(file, QStringLiteral("check"));
        value = core::queryValue(db, QStringLiteral("SELECT v FROM t")).toString();
    } catch (const core::DbError&) {
    }
    core::closeDatabase(QStringLiteral("check"));
    return value;
}

struct ToolRun {
    int exitCode;
    std::string errors;
};

ToolRun run(std::vector<std::string> args) {
    args.insert(args.begin(), "buildtest");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    const int code = tools::runDatabaseFileTool(kTool, static_cast<int>(argv.size()), argv.data());
    return {code, testing::internal::GetCapturedStderr()};
}

TEST(DatabaseFileTool, ReplacesTheOutputOnlyWithADatabaseFilledToTheEnd) {
    const QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("out.db")).toStdString();
    const std::string folderOut = dir.filePath(QStringLiteral("folder")).toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder/inside")));
    const struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errors;
        const char* stored;  // what the output holds afterwards
    } cases[] = {
        {{"new", out}, 0, "", "new"},
        {{"fail", out}, 1, "buildtest: no seed\n", "old"},
        {{out}, 2, "usage: buildtest <seed> <output file>\n", "old"},
        {{"new", out, "more"}, 2, "usage: buildtest <seed> <output file>\n", "old"},
        // A folder stands where the output goes: nothing can be put in its place.
        {{"new", folderOut}, 1, "buildtest: cannot write " + folderOut + "\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errors);
        ASSERT_EQ(run({"old", out}).exitCode, 0);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.errors, c.errors);
        if (c.stored) {
            EXPECT_EQ(storedValue(QString::fromStdString(out)), QString::fromLatin1(c.stored));
        } else {
            EXPECT_TRUE(QDir(QString::fromStdString(folderOut)).exists(QStringLiteral("inside")));
        }
        for (const std::string& target : {out, folderOut})
            EXPECT_FALSE(QFile::exists(QString::fromStdString(target) + QStringLiteral(".tmp"))) << target;
    }
}

}  // namespace
