// Real exports of other programs, imported into the delivered database.
#include "import_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString readSample(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

TEST(AdifSamples, EveryFileImportsWithoutAnError) {
    // USA county QSOs in each file; records without CNTY are no county QSOs.
    const QHash<QString, int> countyQsos{{"ki2d-qrz.adi", 16}, {"parsers-qrz.adi", 3}};
    QDirIterator it(QStringLiteral(ADIF_TEST_DATA "/samples"), {"*.adi"}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        ++files;
        adiftest::ImportFixture f(adiftest::ImportFixture::DeliveredDatabase);
        f.open();
        f.host.lotw = true;
        adif::ImportCounters n;
        ASSERT_NO_THROW(n = f.import(readSample(path), name));
        EXPECT_EQ(n.errors, 0) << f.errorLines().join('\n').toStdString();
        EXPECT_EQ(static_cast<int>(f.logRows().size()), countyQsos.value(name, 0));
        EXPECT_EQ(n.modified + n.dupes, countyQsos.value(name, 0));
        EXPECT_EQ(f.scoreUpdates, 1);
    }
    EXPECT_EQ(files, 15);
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
