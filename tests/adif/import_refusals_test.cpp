// An import the database refuses for want of room says so in words, with what was kept.
#include "import_fixture.h"

#include "adif/import_reports.h"
#include "connection/database.h"

#include <gtest/gtest.h>

namespace {

using adiftest::ImportFixture;
using adiftest::qso;

TEST(ImportRefusals, AFullDiskIsToldInWords) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    // The disk is full: the database has no page more to give.
    core::execSql(f.dm.database(),
                  QStringLiteral("PRAGMA max_page_count = %1").arg(core::queryValue(f.dm.database(), "PRAGMA page_count").toInt()));
    QString text = QStringLiteral("Exported for a test\n<PROGRAMID:4>TEST\n<EOH>\n");
    for (int i = 0; i < 400; ++i) text += qso({{"QSO_DATE", QByteArray::number(20000101 + i).constData()}});
    try {
        f.import(text);
        ADD_FAILURE() << "no error";
    } catch (const adif::ImportFailed& e) {
        EXPECT_EQ(e.message(), "The disk that holds the database is full. Free some space on the disk, then try again.\r"
                               "None of the file's records were imported.");
    }
}

}  // namespace
