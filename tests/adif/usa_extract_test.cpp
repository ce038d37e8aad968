// The extract of the USA county QSOs: which records it keeps and how it writes them,
// its file name, and that it never leaves a half-written file or replaces its source.
#include "adif/adif_mapping.h"
#include "adif/adif_reader.h"
#include "adif/extract_window.h"
#include "adif/import_input.h"
#include "adif/import_reports.h"
#include "adif/usa_extract.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <csignal>
#include <tuple>
#include <vector>
#include <sys/resource.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing or unreadable file compares
// equal to an empty expectation rather than failing here.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Because the assertion sits in a helper, a failed open returns only from this function and the
// calling test carries on, with nothing written.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Of the six lines of records, three are kept: K1ABC (DXCC 291), KH6X (110) and KL7X (6). DL1A has
// DXCC 230, W1AW has no county, and K9XX never ends. The header shrinks to "<EOH>\n", tags and
// values go to capitals, the leading spaces and the "\r" go, and only ASCII letters change, so the
// UTF-8 é stays as it was.
TEST(UsaExtract, KeepsTheUsaCountyRecordsAsWrittenInCapitals) {
    const QByteArray file =
        "Exported\n<PROGRAMID:4>test\n<EOH>\n"
        "<call:5>k1abc <cnty:12>ma,middlesex\n<dxcc:3>291 <name:5>Jos\xC3\xA9 <eor>\n"
        "<CALL:4>DL1A<CNTY:5>X,ABC<DXCC:3>230<EOR>\n"
        "<CALL:4>W1AW<DXCC:3>291<EOR>\n"
        "  <CALL:4>KH6X<CNTY:9>HI,HAWAII<DXCC:3>110<EOR>\r\n"
        "<CALL:4>KL7X<CNTY:7>AK,NOME<DXCC:1>6<COMMENT:9>a <eor> b<EOR>\n"
        "<CALL:4>K9XX<CNTY:7>IL,COOK<DXCC:3>291\n";  // no <EOR>: not a record
    const adif::UsaCountyExtract extract = adif::extractUsaCounties(file);
    // The comment field is nine bytes long, so the "<eor>" inside it is data: it is written in
    // capitals and does not end the record or add to the count.
    EXPECT_EQ(extract.records, 3);
    EXPECT_EQ(extract.text, QByteArray("<EOH>\n"
                                       "<CALL:5>K1ABC <CNTY:12>MA,MIDDLESEX\n<DXCC:3>291 <NAME:5>JOS\xC3\xA9 <EOR>\n"
                                       "<CALL:4>KH6X<CNTY:9>HI,HAWAII<DXCC:3>110<EOR>\n"
                                       "<CALL:4>KL7X<CNTY:7>AK,NOME<DXCC:1>6<COMMENT:9>A <EOR> B<EOR>\n"));
    // A county read after a DXCC outside the USA still drops the record; with nothing kept, the
    // extract is only its header.
    EXPECT_EQ(adif::extractUsaCounties("<EOH>\n<CALL:4>DL1A<DXCC:3>230<CNTY:3>A,B<EOR>\n").text, "<EOH>\n");
}

// The extract is checked against what the reader itself takes for USA county records, compared by
// call, county, date and name in order, so both must agree on which records count.
TEST(UsaExtract, ASampleExportReadsBackAsItsUsaCountyRecords) {
    const QByteArray file = readAll(QStringLiteral(ADIF_TEST_DATA "/samples/ki2d-qrz.adi"));
    ASSERT_FALSE(file.isEmpty());
    const auto usaRecords = [](const QByteArray& data) {
        QStringList out;
        adif::AdifReader reader(data);
        adif::AdifRecord r;
        while (reader.next(r))
            if (adif::isUsaCountyRecord(r))
                out << r.value(adif::AdifTag::Call) + '|' + r.value(adif::AdifTag::Cnty) + '|' +
                           r.value(adif::AdifTag::QsoDate) + '|' + r.value(adif::AdifTag::Name);
        return out;
    };
    const adif::UsaCountyExtract extract = adif::extractUsaCounties(file);
    const QStringList expected = usaRecords(file);
    // Fewer than six records would make the comparison too weak to mean much.
    ASSERT_GT(expected.size(), 5);
    EXPECT_EQ(extract.records, expected.size());
    EXPECT_EQ(usaRecords(extract.text), expected);
    EXPECT_EQ(extract.text.count("<EOR>"), expected.size());
    EXPECT_FALSE(extract.text.contains("VENEZUELA"));
}

// The PROGRAMID field is kept before "<EOH>", in capitals, so a reader of the extract still
// recognises it as a report of the service.
TEST(UsaExtract, AConfirmationReportOfTheLotwServiceStaysOne) {
    const QByteArray file = "ARRL Logbook of the World\n<PROGRAMID:4>LoTW\n<EOH>\n"
                            "<CALL:4>W1AW<CNTY:7>CT,TEST<DXCC:3>291<QSL_RCVD:1>Y<EOR>\n";
    const adif::UsaCountyExtract extract = adif::extractUsaCounties(file);
    EXPECT_TRUE(extract.text.startsWith("<PROGRAMID:4>LOTW<EOH>\n"));
    adif::AdifReader reader(extract.text);
    adif::AdifRecord r;
    ASSERT_TRUE(reader.next(r));
    EXPECT_TRUE(r.fromLotwReport());
}

TEST(UsaExtract, NamesTheExtractBesideItsFile) {
    const std::pair<const char*, const char*> names[] = {
        {"mylog.adi", "MYLOG_USActy.ADI"},
        {"Log.ADIF", "LOG_USActy.ADIF"},
        {"a.adi.adi", "A_USActy.ADI.ADI"},
        {"log.txt", "LOG.TXT_USActy.ADI"},
    };
    // The stem goes to capitals and "_USActy" goes before the extension; ".adi" or ".adif" is kept
    // in capitals, and the name is split at its first dot, so "a.adi.adi" keeps ".ADI.ADI". Any
    // other extension stays in the stem and ".ADI" is added.
    for (const auto& [name, extract] : names) EXPECT_EQ(adif::extractFileName(name), extract) << name;
    // Only the file name changes: a folder whose name ends in ".adi" is left as it is.
    EXPECT_EQ(adif::extractPathFor("/home/op/Logs.adi/mine.adi"), "/home/op/Logs.adi/MINE_USActy.ADI");
}

TEST(UsaExtract, WritesWholeOrNotAtAllAndNeverOverItsSource) {
    testsupport::TempProgramFolder folder;
    const QString source = folder.file("log.adi");
    write(source, "<EOH><CALL:4>W1AW<EOR>");
    // Writing over the source is refused before anything is opened for writing, so the source
    // keeps its bytes.
    EXPECT_THROW(adif::writeUsaCountyExtract(source, source), adif::ImportError);
    EXPECT_EQ(readAll(source), "<EOH><CALL:4>W1AW<EOR>");

    const QString target = folder.file("LOG_USActy.ADI");
    write(target, "an older extract, longer than the new one");
    // The source has no county records, so 0 comes back, and the older and longer target is
    // truncated to just the header.
    EXPECT_EQ(adif::writeUsaCountyExtract(source, target), 0);
    EXPECT_EQ(readAll(target), "<EOH>\n");

    // A target that cannot be written: an error, and no file left behind.
    ASSERT_TRUE(QFile::remove(target));
    // A folder standing at the target's path makes the write fail.
    ASSERT_TRUE(QDir(folder.path()).mkdir("LOG_USActy.ADI"));
    EXPECT_THROW(adif::writeUsaCountyExtract(source, target), adif::ImportError);
    // After the failure, only the source is left in the folder: no partial or temporary file
    // remains.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"log.adi"}));
    // A source that cannot be read.
    EXPECT_THROW(adif::writeUsaCountyExtract(folder.file("none.adi"), folder.file("NONE_USActy.ADI")), adif::ImportError);
}

// A generated log of USA county QSOs and others, larger than the pieces whose
// memory the extract gives back as it goes.
QByteArray generatedLog(int records) {
    QByteArray log = "Generated\n<programid:5>bench<eoh>\n";
    for (int i = 0; i < records; ++i) {
        const QByteArray call = "k" + QByteArray::number(i) + "ab";
        // Every third record (i % 3 == 2) has DXCC 230 and is dropped. The others are USA county
        // records spread over two lines, in lower case.
        if (i % 3 == 2)
            log += "<CALL:" + QByteArray::number(call.size()) + ">" + call + "<CNTY:5>X,ABC<DXCC:3>230<EOR>\n";
        else
            log += "<call:" + QByteArray::number(call.size()) + ">" + call +
                   " <qso_date:8>20240105 <time_on:4>1432\n<cnty:12>ma,middlesex <dxcc:3>291 <name:4>John<eor>\n";
    }
    return log;
}

TEST(UsaExtract, TheExtractWrittenFromTheFileIsTheExtractOfItsText) {
    testsupport::TempProgramFolder folder;
    const QString source = folder.file("big.adi");
    const QByteArray log = generatedLog(150000);
    // The log is more than 8 MiB, so the file is read and written in several pieces rather than
    // one.
    ASSERT_GT(log.size(), 8 << 20);
    write(source, log);
    const QString target = folder.file("BIG_USActy.ADI");
    qsizetype lastLines = 0;
    int lastRecords = 0;
    EXPECT_EQ(adif::writeUsaCountyExtract(source, target,
                                          [&](qsizetype lines, int records) {
                                              lastLines = lines;
                                              lastRecords = records;
                                          }),
              100000);
    const adif::UsaCountyExtract expected = adif::extractUsaCounties(log);
    EXPECT_EQ(expected.records, 100000);
    // Comparing with == keeps a failure from printing both multi-megabyte arrays.
    EXPECT_TRUE(readAll(target) == expected.text);
    // Two header lines, plus two lines for each of the 100000 kept records and one for each of the
    // 50000 dropped ones, gives 2 + 200000 + 50000 = 250002.
    EXPECT_EQ(lastLines, 250002);
    EXPECT_EQ(lastRecords, 100000);
    // The first call, "k0ab", is four bytes long, hence <CALL:4>.
    EXPECT_TRUE(expected.text.startsWith("<EOH>\n<CALL:4>K0AB <QSO_DATE:8>20240105 <TIME_ON:4>1432\n<CNTY:12>MA,MIDDLESEX "
                                         "<DXCC:3>291 <NAME:4>JOHN<EOR>\n<CALL:4>K1AB "));
}

TEST(UsaExtract, AWriteThatFailsHalfwayLeavesTheOlderExtract) {
    testsupport::TempProgramFolder folder;
    const QString source = folder.file("big.adi");
    write(source, generatedLog(30000));
    const QString target = folder.file("BIG_USActy.ADI");
    write(target, "the older extract");

    // Files of this process may not grow beyond 256 KiB: the extract's writing fails
    // after its first pieces are on disk.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with an error and does not end the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    try {
        adif::writeUsaCountyExtract(source, target);
    } catch (const adif::ImportError& e) {
        error = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    // The message names the target in native separators, followed by the system's reason.
    EXPECT_TRUE(error.startsWith("Cannot write " + QDir::toNativeSeparators(target) + ": ")) << error.toStdString();
    EXPECT_EQ(readAll(target), "the older extract");
    // Sorting without regard to case puts big.adi before BIG_USActy.ADI. No other file means
    // nothing temporary was left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), QStringList({"big.adi", "BIG_USActy.ADI"}));
}

TEST(UsaExtract, FindsTextWithoutRegardToCase) {
    const std::tuple<QByteArray, const char*, qsizetype> cases[] = {
        {"ab <cnty:3>x", "<CNTY:", 3}, {"<EoH>", "<EOH>", 0}, {"<CNTY", "<CNTY:", -1}, {"", "<EOH>", -1},
        {"xx eOh EOH", "EOH", 3},       {"abc", "C", 2},       {"<cnty <cnty:", "<CNTY:", 6},
    };
    // -1 means not found, as for empty data or for "<CNTY" without its colon; with several matches
    // the first is returned, as in "<cnty <cnty:" at 6.
    for (const auto& [data, text, at] : cases) EXPECT_EQ(adif::indexOfNoCase(data, text), at) << data.constData();
    // A text that runs on from one piece of the search into the next.
    QByteArray big(adif::AdifSource::kMaxView, ' ');
    big.replace(big.size() - 2, 2, "<e");
    big += "oh>";
    EXPECT_EQ(adif::indexOfNoCase(big, "<EOH>"), adif::AdifSource::kMaxView - 2);
    // The size is kMaxView + 3, so this blanks the "<e" at kMaxView - 2 and no match is left.
    big.replace(big.size() - 5, 2, "  ");
    EXPECT_EQ(adif::indexOfNoCase(big, "<EOH>"), -1);
}

TEST(UsaExtract, FindsBothTagsInOnePassWithoutRegardToCase) {
    const std::pair<QByteArray, unsigned> cases[] = {
        {"<Cnty:5>MA,XX<dXcC:3>291", 0b11}, {"<dxcc:3>291<cnty:5>MA,XX", 0b11}, {"<CNTY:5>MA,XX", 0b01},
        {"<DXCC:3>291 <CNTY>", 0b10},        {"CNTY: DXCC:", 0},                  {"", 0},
        {"<cnty:5>MA,XX<dxcc:", 0b11},
    };
    for (const auto& [data, found] : cases) {
        adif::AdifSource text(data);
        // Bit 0 is set when "<CNTY:" is found and bit 1 when "<DXCC:" is found. "<CNTY>" lacks the
        // colon, and a tag cut off after its colon still counts.
        EXPECT_EQ(adif::foundNoCase(text, {"<CNTY:", "<DXCC:"}), found) << data.constData();
    }
}

TEST(UsaExtract, ThePreviewShowsTheBeginningFromTheHeader) {
    testsupport::TempProgramFolder folder;
    const QString small = folder.file("small.adi");
    write(small, "Exported by me\n<eoh>\n<call:4>w1aw<eor>\n");
    // With the flag set, the preview starts at the header's end; without it, the whole text is
    // shown. Either way it is in capitals.
    EXPECT_EQ(adif::filePreview(small, true), "<EOH>\n<CALL:4>W1AW<EOR>\n");
    EXPECT_EQ(adif::filePreview(small, false), "EXPORTED BY ME\n<EOH>\n<CALL:4>W1AW<EOR>\n");
    write(small, "<call:4>w1aw<eor>");
    EXPECT_EQ(adif::filePreview(small, true), "<CALL:4>W1AW<EOR>");  // no header: all of it

    const QString big = folder.file("big.adi");
    const QByteArray log = generatedLog(10000);
    // The log is more than twice kPreviewBytes, so the preview has to be cut short.
    ASSERT_GT(log.size(), 2 * adif::kPreviewBytes);
    write(big, log);
    const QString preview = adif::filePreview(big, true);
    // The cut falls at the end of a record at or after kPreviewBytes, and "..." marks it; the next
    // two checks allow up to 200 bytes beyond that.
    ASSERT_TRUE(preview.endsWith("<EOR>\n...")) << preview.right(40).toStdString();
    EXPECT_TRUE(preview.startsWith("<EOH>\n<CALL:4>K0AB "));
    EXPECT_GE(preview.size(), adif::kPreviewBytes);
    EXPECT_LT(preview.size(), adif::kPreviewBytes + 200);
    // Without its "...", the preview is a stretch of the log in capitals.
    EXPECT_TRUE(log.toUpper().contains(preview.chopped(3).toUtf8()));
}

// The folder is declared first, so it outlives the window, which is destroyed first.
class ExtractWindowTest : public ::testing::Test {
protected:
    // Shows the window for a file of the folder with these bytes.
    QString show(const QString& fileName, const QByteArray& bytes) {
        const QString path = folder.file(fileName);
        write(path, bytes);
        form.setFile(&importWindow, fileName.toUpper(), path);
        // Hiding first makes each call a new show, even when an earlier call in the same test left
        // the window visible.
        form.hide();
        form.show();
        return path;
    }
    void go() { form.findChild<QPushButton*>("Button1")->click(); }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    QWidget importWindow;
    adif::TForm22 form;
};

TEST_F(ExtractWindowTest, GoWritesTheExtractAndNamesIt) {
    show("Mine.adi", "<EOH>\n<CALL:4>W1AW<CNTY:7>CT,TEST<DXCC:3>291<EOR>\n<CALL:4>DL1A<CNTY:3>A,B<DXCC:3>230<EOR>\n");
    EXPECT_EQ(form.windowTitle(), " Extract USA Counties from file MINE.ADI");
    // Scripts the reply to the message the window shows once the extract is written.
    messages.answer(core::mrOk);
    go();
    EXPECT_TRUE(form.extracted());
    EXPECT_EQ(form.fileName(), "MINE_USActy.ADI");
    EXPECT_EQ(form.path(), folder.file("MINE_USActy.ADI"));
    EXPECT_EQ(readAll(form.path()), "<EOH>\n<CALL:4>W1AW<CNTY:7>CT,TEST<DXCC:3>291<EOR>\n");
    // The DL1A record is outside the USA, so one QSO is counted.
    EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(), "USA county QSOS: 1");
    EXPECT_FALSE(form.isVisible());
}

// An empty source is refused with a message before any extract is tried.
TEST_F(ExtractWindowTest, AnEmptyFileIsRefusedAndAFailedWriteKeepsTheFile) {
    show("empty.adi", "");
    messages.answer(core::mrOk);
    go();
    EXPECT_EQ(messages.last().text, "Open first the file ADIF");
    EXPECT_FALSE(form.extracted());

    const QString source = show("full.adi", "<EOH>\n<CALL:4>W1AW<CNTY:7>CT,TEST<DXCC:3>291<EOR>\n");
    // A folder at the extract's path makes the write fail. The window then reports an error, keeps
    // the source as its path and stays open.
    ASSERT_TRUE(QDir(folder.path()).mkdir("FULL_USActy.ADI"));
    messages.answer(core::mrOk);
    go();
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_FALSE(form.extracted());
    EXPECT_EQ(form.path(), source);
    EXPECT_TRUE(form.isVisible());
}

}  // namespace
