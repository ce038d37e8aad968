// The automatic import reads and maps the file's records on a thread of its own while it
// writes the records before them: every record is taken once and in the file's order,
// the reading stays a few hundred records ahead, and it ends with the import, whatever
// ends the import.
#include "import_fixture.h"

#include "adif/adif_reader.h"
#include "adif/import_input.h"
#include "adif/import_reports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using adiftest::ImportFixture;
using adiftest::qso;

const char* kHeader = "Exported for a test\n<PROGRAMID:4>TEST\n<EOH>\n";

qsizetype threadsOfTheProcess() { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }

QString errorLine(const QByteArray& call, const char* mode, const QString& rest) {
    return QString::fromLatin1(call).leftJustified(13) + QStringLiteral("20   ") + QString::fromLatin1(mode).leftJustified(8) +
           QStringLiteral("05/01/2024 14.32") + rest;
}

// Records of every kind, far more than the reading holds ahead: each is taken once, in
// the file's order, whatever record was read before it into the same place.
TEST(ImportReadingThread, RecordsOfEveryKindAreTakenOnceInTheFilesOrder) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    const int groups = 400;
    QByteArray file = kHeader;
    QStringList errors;
    QStringList logged;
    const QByteArray longQth(45, 'C');
    for (int g = 0; g < groups; ++g) {
        const QByteArray n = "K" + QByteArray::number(g).rightJustified(4, '0');
        const QByteArray a = n + 'A', b = n + 'B', c = n + 'C', d = n + 'D', e = n + 'E', cut = n + 'F';
        file += qso({{"CALL", a.constData()}}).toUtf8();  // the county's first QSO, then worked again
        file += qso({{"CALL", b.constData()}, {"MODE", nullptr}}).toUtf8();
        file += qso({{"CALL", c.constData()}, {"CNTY", "MA,NOWHERE"}}).toUtf8();
        file += qso({{"CALL", d.constData()}, {"DXCC", "223"}}).toUtf8();  // another country: passed over
        file += qso({{"CALL", e.constData()}, {"NAME", "JOS#"}}).toUtf8().replace('#', '\xe9');
        file += qso({{"CALL", cut.constData()}, {"QTH", longQth.constData()}}).toUtf8();
        file += qso({{"CALL", a.constData()}}).toUtf8();  // already in the log
        errors << errorLine(b, "DIGI", " - Mode missing, ")
               << errorLine(c, "SSB", "  MA / NOWHERE - Possible different name of the county")
               << errorLine(e, "SSB", " - NAME is not UTF-8 text and was read as Latin-1, ")
               << errorLine(cut, "SSB", " - QTH cut to 30 characters, ");
        logged << a << e << cut;
    }
    QFile out(f.writeAdif(QString()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(file);
    out.close();
    adif::AutomaticImportSetup setup;
    setup.dataModule = &f.dm;
    const adif::ImportCounters n = adif::runAutomaticImport(out.fileName(), f.host, setup);

    EXPECT_EQ(n.modified, 1);
    EXPECT_EQ(n.left, 4 * groups - 1);
    EXPECT_EQ(n.dupes, 0);
    EXPECT_EQ(n.rejected, 2 * groups);
    EXPECT_EQ(n.shortened, groups);
    EXPECT_EQ(n.errors, 4 * groups);
    EXPECT_EQ(f.errorLines(), errors);
    QStringList calls;
    for (const QVariantMap& row : f.logRows()) calls << row["call"].toString();
    EXPECT_EQ(calls, logged);
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"].toString(), "K0000A");
    ASSERT_FALSE(f.host.progressCalls.empty());
    EXPECT_EQ(f.host.progressCalls.back().linesExamined, 3 + 7 * groups);
    EXPECT_EQ(f.host.progressCalls.back().totalLines, 3 + 7 * groups);
}

// While the import writes, the file is read on ahead, but only so far: a long file is
// never held in memory. The import failing meanwhile (here after its first commit) ends
// at once, with the reading that waited for it stopped and its thread gone.
TEST(ImportReadingThread, ReadsAheadWhileTheImportWritesAndEndsWithIt) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    QString text = kHeader;
    const int records = 4000;
    for (int i = 0; i < records; ++i) text += qso({{"CALL", qPrintable(QStringLiteral("K%1A").arg(i))}});
    const QString path = f.writeAdif(text);
    const qint64 size = QFileInfo(path).size();
    const qint64 thousandRecords = text.toUtf8().indexOf("<CALL:6>K1000A");
    ASSERT_GT(thousandRecords, 0);

    adif::AutomaticImportSetup setup;
    setup.dataModule = &f.dm;
    setup.batching.records = 1;
    setup.reading.piece = 1024;
    setup.reading.window = 4096;
    std::atomic<qint64> readTo{0};
    setup.reading.pieceRead = [&](qint64 end) { readTo = end; };
    qint64 ahead = 0;
    setup.batchCommitted = [&] {
        // The reading goes on past a thousand records, until it waits for the import.
        using std::chrono::milliseconds;
        for (int i = 0; i < 1000 && readTo <= thousandRecords; ++i) std::this_thread::sleep_for(milliseconds(10));
        for (int still = 0, i = 0; still < 3 && i < 100; ++i) {
            const qint64 seen = readTo;
            std::this_thread::sleep_for(milliseconds(100));
            still = readTo == seen ? still + 1 : 0;
        }
        ahead = readTo;
        throw std::runtime_error("disk I/O error");
    };
    const qsizetype threads = threadsOfTheProcess();
    try {
        adif::runAutomaticImport(path, f.host, setup);
        ADD_FAILURE() << "no error";
    } catch (const adif::ImportFailed& e) {
        EXPECT_EQ(e.message(), "disk I/O error\r1 of the file's records were imported; the rest were not.");
    }
    EXPECT_GT(ahead, thousandRecords) << "the reading went on while the first batch was committed";
    EXPECT_LT(ahead, size / 2) << "the reading waits for the import";
    EXPECT_EQ(readTo, ahead) << "nothing is read once the import failed";
    EXPECT_EQ(threadsOfTheProcess(), threads);
    EXPECT_EQ(f.logRows().size(), 1u);
}

// A file that cannot be read half way: the records read before reach the import, every
// one of them, and the import ends with the reading's reason, as a failure of its own does.
TEST(ImportReadingThread, AReadFailureEndsTheImportAfterTheRecordsReadBeforeIt) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    QString text = kHeader;
    for (int i = 0; i < 600; ++i)
        text += qso({{"CALL", qPrintable(QStringLiteral("K%1A").arg(i))}, {"CNTY", "MA,NOWHERE"}});
    const QString path = f.writeAdif(text);
    const qint64 size = QFileInfo(path).size();
    const QString reason = "Cannot read " + QDir::toNativeSeparators(path) + ": Input/output error";
    adif::FileReading reading;
    reading.piece = 1024;
    reading.window = 4096;
    const auto failHalfWay = [&](bool firstPass) {
        return [&reason, size, firstPass, last = qint64(0), importing = firstPass](qint64 end) mutable {
            importing = importing || end < last;
            last = end;
            if (importing && end > size / 2) throw adif::ImportError(reason);
        };
    };

    // The records a reader of the file gives before the failure.
    int before = 0;
    {
        reading.pieceRead = failHalfWay(true);
        adif::AdifFile file(path, reading);
        adif::AdifReader reader(file);
        adif::AdifRecord record;
        EXPECT_THROW(
            while (reader.next(record)) ++before, adif::ImportError);
    }
    ASSERT_GT(before, 100);
    ASSERT_LT(before, 400);

    adif::AutomaticImportSetup setup;
    setup.dataModule = &f.dm;
    setup.batching.reportLines = 1;  // each record's error line commits it
    setup.reading = reading;
    setup.reading.pieceRead = failHalfWay(false);
    try {
        adif::runAutomaticImport(path, f.host, setup);
        ADD_FAILURE() << "no error";
    } catch (const adif::ImportFailed& e) {
        EXPECT_EQ(e.message(), reason + "\r" + adif::keptRecordsText(before));
        EXPECT_EQ(e.kept().rejected, before);
    }
    const QStringList errors = f.errorLines();
    ASSERT_EQ(errors.size(), before);
    EXPECT_TRUE(errors.last().startsWith(QStringLiteral("K%1A ").arg(before - 1))) << errors.last().toStdString();
}

}  // namespace
