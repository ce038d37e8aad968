// The plain-text export filter's grid of character cells.
#include "reportengine/text_export.h"
#include "support/temp_program_folder.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

using namespace reports;

// The log sheet font. Its size sets the cell of the character grid.
const FontSpec k8pt = FontSpec::points("Arial", 8);
// Eight points at 72 per inch, with 254 tenths of a millimetre per inch: 8 * 254 / 72 = 8 * 127 /
// 36, about 28.22.
const double kCell = 8 * 127.0 / 36.0;  // tenths of a millimetre

// X of a text whose unrounded column is k * 1.7 (so k = 5 gives exactly 8.5).
double at(int k) { return k * kCell; }
// Y of a text whose unrounded row is r.
double row(double r) { return r * kCell; }

// The inputs of one TextOut call, in tenths of a millimetre.
struct Text {
    double x, y;
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A missing file reads as "<missing>", so a comparison fails visibly instead of matching an empty
// result.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class TextExportTest : public ::testing::Test {
protected:
    // Exports the pages of texts on A4 and returns the file.
    QByteArray exportPages(const std::vector<std::vector<Text>>& pages, double pageHeight = 2970) {
        // The filter writes to the fixture's temporary folder, so each test starts without an
        // earlier file.
        TQRAsciiExportFilter f(path);
        // 2100 x 2970 tenths of a millimetre is an A4 page.
        EXPECT_TRUE(f.Start(2100, pageHeight, k8pt));
        for (const auto& page : pages) {
            // Every page, even an empty one, is bracketed by NewPage and EndPage.
            f.NewPage();
            for (const Text& t : page) f.TextOut(t.x, t.y, k8pt, QColor(), t.alignment, t.text);
            f.EndPage();
        }
        EXPECT_TRUE(f.Finish());
        return readAll(path);
    }

    testsupport::TempProgramFolder folder;
    QString path = folder.file("out.TXT");
};

TEST_F(TextExportTest, CellsOfTheLogSheetFontOnA4) {
    TQRAsciiExportFilter f(path);
    ASSERT_TRUE(f.Start(2100, 2970, k8pt));
    EXPECT_NEAR(f.characterHeight(), 28.22, 0.005);
    EXPECT_EQ(f.characterWidth(), f.characterHeight());
    // 2970 / 28.22 is about 105.2, which gives 105 whole lines.
    EXPECT_EQ(f.lineCount(), 105);
    EXPECT_TRUE(f.Finish());
    EXPECT_EQ(TQRAsciiExportFilter::description(), "Text export (ASCII) filter");
    EXPECT_EQ(TQRAsciiExportFilter::filterName(), "Text file");
    EXPECT_EQ(TQRAsciiExportFilter::extension(), "TXT");
}

TEST_F(TextExportTest, GridRulesOnOneRow) {
    const struct {
        const char* what;
        std::vector<Text> texts;
        QByteArray line;
    } cases[] = {
        {"a half column rounds to even (8.5 to 8): the text starts at column 7", {{at(5), 0, "ABC"}}, "       ABC"},
        {"25.5 rounds to 26", {{at(15), 0, "ABC"}}, QByteArray(25, ' ') + "ABC"},
        {"a later text overwrites the characters under it and keeps the rest",
         {{at(1), 0, "HELLO WORLD"}, {at(2), 0, "XY"}},
         " HXYLO WORLD"},
        {"a text past the end is appended after blanks",
         {{at(1), 0, "AB"}, {at(10), 0, "CD"}},
         " AB" + QByteArray(13, ' ') + "CD"},
        {"right alignment ends the text at its position",
         {{at(10), 0, "END", Qt::AlignRight}},
         QByteArray(13, ' ') + "END"},
        {"right-aligned left of column 1 starts at column 0", {{at(2), 0, "RIGHT", Qt::AlignRight}}, "RIGHT"},
        {"centre is placed like left", {{at(5), 0, "MID", Qt::AlignHCenter}}, "       MID"},
        {"column 0 inserts before what stands there", {{at(5), 0, "B"}, {0, 0, "A"}}, "A       B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case fills a single row, so the file holds that one line ended by CRLF.
        EXPECT_EQ(exportPages({c.texts}), c.line + "\r\n");
    }
}

TEST_F(TextExportTest, RowsRoundHalvesToEvenAndEmptyRowsAreNotWritten) {
    const QByteArray out = exportPages({{
        {0, row(2.5), "a"},      // row 2
        {0, row(3.0), "b"},      // row 3
        {0, row(3.5), "c"},      // row 4
        {at(5), row(4.5), "d"},  // row 4 too
        {0, row(9), "e"},        // rows 5 to 8 received nothing
    }});
    // The rows round half to even: 2.5 to 2, 3.5 to 4 and 4.5 to 4, so c and d share row 4. Rows 0
    // and 1 and rows 5 to 8 are empty and produce no lines.
    EXPECT_EQ(out, "a\r\nb\r\nc      d\r\ne\r\n");
}

TEST_F(TextExportTest, PagesFollowEachOtherWithoutBreaks) {
    // The empty middle page adds nothing, and no page-break character separates the pages.
    EXPECT_EQ(exportPages({{{0, row(1), "one"}, {0, row(7), "two"}}, {}, {{0, row(0), "three"}}}),
              "one\r\ntwo\r\nthree\r\n");
}

TEST_F(TextExportTest, RowsBelowThePageAndBeyondTwoHundredAreKept) {
    // The page is only 10 rows high, yet the text at row 250 is still written.
    const QByteArray out = exportPages({{{0, row(3), "top"}, {0, row(250), "far below"}}}, row(10));
    EXPECT_EQ(out, "top\r\nfar below\r\n");
}

TEST_F(TextExportTest, WritesUtf8AndCountsCharacters) {
    const QByteArray out = exportPages({{{at(1), 0, QString::fromUtf8("ÑANDÚ CITY")}, {at(2), 0, "XY"}}});
    // Positions count characters, not bytes, so Ñ takes one cell and XY overwrites the A and N
    // after it.
    EXPECT_EQ(out, QString::fromUtf8(" ÑXYDÚ CITY\r\n").toUtf8());
}

TEST_F(TextExportTest, ReplacesAnExistingFile) {
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer export\r\nwith two lines\r\n");
    }
    // Nothing of the old, longer file survives: it is replaced, not overwritten in place.
    EXPECT_EQ(exportPages({{{0, 0, "new"}}}), "new\r\n");
}

TEST_F(TextExportTest, FileThatCannotBeCreatedFailsAndChangesNothing) {
    {
        // A file named FILETXT blocks the folder the export path needs.
        QFile blocker(folder.file("FILETXT"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("a file where a folder should be");
    }
    TQRAsciiExportFilter f(folder.file("FILETXT/out.TXT"));
    EXPECT_FALSE(f.Start(2100, 2970, k8pt));
    EXPECT_FALSE(f.errorString().isEmpty());
    // After the failed Start, the later calls are still made. They must neither fail loudly nor
    // create the file.
    f.NewPage();
    f.TextOut(0, 0, k8pt, QColor(), Qt::AlignLeft, "lost");
    f.EndPage();
    EXPECT_FALSE(f.Finish());
    EXPECT_EQ(readAll(folder.file("FILETXT")), "a file where a folder should be");
}

TEST_F(TextExportTest, LaidOutReportSendsOnlyTextsAndEveryMemoLine) {
    LaidOutReport r;
    r.font = k8pt;
    LaidOutPage p;
    p.number = 1;
    PlacedItem text;
    text.text = "Hello";
    text.font = k8pt;
    // rect is in millimetres, hence the conversion from tenths with / 10.
    text.rect = QRectF(0, row(1) / 10, 0, 0);  // millimetres
    p.items.push_back(text);
    PlacedItem memo = text;
    memo.multiLine = true;
    memo.text = "first\nsecond";
    // A memo is written one line per row: first on row 3, second on row 4.
    memo.rect.moveTop(row(3) / 10);
    p.items.push_back(memo);
    PlacedItem empty = text;
    empty.text = "";
    empty.rect.moveTop(row(6) / 10);
    // An item with empty text produces no line.
    p.items.push_back(empty);
    PlacedItem line = text;
    line.kind = PlacedItem::Kind::Line;
    // Line items are not text, so they are not exported.
    line.rect.moveTop(row(7) / 10);
    p.items.push_back(line);
    r.pages.push_back(p);
    TQRAsciiExportFilter f(path);
    ASSERT_TRUE(exportText(r, f));
    EXPECT_EQ(readAll(path), "Hello\r\nfirst\r\nsecond\r\n");
}

}  // namespace
