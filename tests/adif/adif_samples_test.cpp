// Real exports of other programs, imported into the delivered database.
#include "import_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readSample(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The records of the United States, Alaska and Hawaii in an ADIF text, counted
// without the program's reader: each <EOR> ends a record, and its DXCC value decides.
int usaRecords(const QString& text) {
    static const QRegularExpression eor(QStringLiteral("<eor>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dxcc(QStringLiteral("<dxcc:\\d+(:[a-z])?>\\s*(\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList records = text.split(eor);
    records.removeLast();  // what follows the last <EOR>
    int usa = 0;
    for (const QString& record : records) {
        const QRegularExpressionMatch m = dxcc.match(record);
        if (m.hasMatch() && QStringList({"291", "6", "110"}).contains(m.captured(2))) ++usa;
    }
    return usa;
}

TEST(AdifSamples, EveryUsaRecordIsAccountedFor) {
    QDirIterator it(QStringLiteral(ADIF_TEST_DATA "/samples"), {"*.adi"}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    int allUsa = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        ++files;
        const QString text = readSample(path);
        const int usa = usaRecords(text);
        allUsa += usa;
        adiftest::ImportFixture f(adiftest::ImportFixture::DeliveredDatabase);
        f.open();
        f.host.lotw = true;
        adif::ImportCounters n;
        ASSERT_NO_THROW(n = f.import(text, name));
        // Each record updates its county, is a duplicate, is rejected with an error
        // line, or is left by the rules; a fresh database protects no county.
        EXPECT_EQ(n.modified + n.dupes + n.rejected + n.left, usa);
        EXPECT_EQ(static_cast<int>(f.logRows().size()), usa - n.rejected);
        EXPECT_EQ(f.errorLines().size(), n.errors);
        EXPECT_EQ(n.errors, n.rejected + n.shortened);
        // The only rejections of these files are QSOs whose county was not exported.
        for (const QString& line : f.errorLines())
            EXPECT_TRUE(line.endsWith(" - US State missing, County name missing, ")) << line.toStdString();
        EXPECT_EQ(f.scoreUpdates, 1);
    }
    EXPECT_EQ(files, 15);
    EXPECT_EQ(allUsa, 31);
}

TEST(AdifSamples, QrzExportTakesItsConfirmations) {
    adiftest::ImportFixture f(adiftest::ImportFixture::DeliveredDatabase);
    f.open();
    f.host.lotw = true;
    f.import(readSample(QStringLiteral(ADIF_TEST_DATA "/samples/parsers-qrz.adi")));
    // KK9A in Cabarrus: confirmed by LoTW; WD9DUI in Los Angeles: worked only.
    const QVariantMap cabarrus = f.county("NC", "CABARRUS");
    EXPECT_EQ(cabarrus["call"].toString(), "KK9A");
    EXPECT_EQ(cabarrus["w"].toString(), "C");
    EXPECT_EQ(cabarrus["lotw"].toString(), "X");
    const QVariantMap la = f.county("CA", "LOS ANGELES");
    EXPECT_EQ(la["call"].toString(), "WD9DUI");
    EXPECT_EQ(la["w"].toString(), "W");
    EXPECT_EQ(la["band"].toString(), "40");
    EXPECT_EQ(la["mode"].toString(), "DIGI");
    EXPECT_EQ(la["data"].toString(), "07/06/2020");
    EXPECT_EQ(la["utc"].toString(), "02.05");
}

}  // namespace
