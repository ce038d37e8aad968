// The map generator's edit of the seed files: only the cells it sets change.
#include "seed_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Returns an empty array when the file will not open, so a missing file shows up as a content
// mismatch.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(SeedTable, RewritesOnlyTheCellsSetAndKeepsTheRowOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("counties.csv"));
    // The VA row holds zeros, the AK fips cell holds a space, and the MD row has empty cells.
    // Writing back must change only VA's x1 and MD's y1 and keep everything else byte for byte,
    // including the row order and the unquoted apostrophe.
    writeAll(path,
             "sigla,state,county,fips,x1,y1\n"
             "VA,VIRGINIA,JAMES CITY,51095,0,0\n"
             "AK,ALASKA,FIRST SOUTHEASTERN,02100 02105,7,8\n"
             "MD,MARYLAND,PRINCE GEORGE'S,24033,,\n");
    mapgen::SeedTable table = mapgen::SeedTable::read(path);
    ASSERT_EQ(table.rowCount(), 3);
    // The space inside the cell is not a separator: both codes come back as one value.
    EXPECT_EQ(table.value(1, QStringLiteral("fips")), QStringLiteral("02100 02105"));
    table.setValue(0, QStringLiteral("x1"), QStringLiteral("120"));
    table.setValue(2, QStringLiteral("y1"), QStringLiteral("45"));
    table.write(path);
    EXPECT_EQ(readAll(path),
              "sigla,state,county,fips,x1,y1\n"
              "VA,VIRGINIA,JAMES CITY,51095,120,0\n"
              "AK,ALASKA,FIRST SOUTHEASTERN,02100 02105,7,8\n"
              "MD,MARYLAND,PRINCE GEORGE'S,24033,,45\n");
}

TEST(SeedTable, RefusesWhatItCannotWriteBackUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("states.csv"));
    // None of these would read back byte for byte once written, so read refuses each one rather
    // than normalising it.
    for (const char* text : {"sigla,x1,y1\nNY,1\n",           // a short line
                             "sigla,x1,y1\n\"NY\",1,2\n",     // quoted cells
                             "sigla,x1,y1\r\nNY,1,2\r\n",     // CR line ends
                             "sigla,x1,y1\nNY,1,2",           // no final line end
                             ""}) {
        writeAll(path, text);
        EXPECT_THROW(mapgen::SeedTable::read(path), std::runtime_error) << text;
    }
    writeAll(path, "sigla,x1,y1\nNY,1,2\n");
    mapgen::SeedTable table = mapgen::SeedTable::read(path);
    // An unknown column is refused, and so is a value holding the comma separator, which would add
    // a cell to the row.
    EXPECT_THROW(table.setValue(0, QStringLiteral("x2"), QStringLiteral("3")), std::runtime_error);
    EXPECT_THROW(table.setValue(0, QStringLiteral("x1"), QStringLiteral("3,4")), std::runtime_error);
    EXPECT_THROW(mapgen::SeedTable::read(dir.filePath(QStringLiteral("missing.csv"))), std::runtime_error);
    // The refused calls and the failed read leave the file exactly as it was written.
    EXPECT_EQ(readAll(path), "sigla,x1,y1\nNY,1,2\n");
}

}  // namespace
