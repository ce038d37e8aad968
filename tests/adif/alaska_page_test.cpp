// The Alaska reference page the build draws and the program installs: its title, every
// borough and census area of the Alaska list under the list's district, and its map.
#include "adif/alaska_window.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

struct District {
    QString name;
    QStringList boroughs;
    bool operator==(const District&) const = default;
};

void PrintTo(const District& d, std::ostream* os) { *os << d.name.toStdString() << ": " << d.boroughs.join(", ").toStdString(); }

// The districts and boroughs as the list window shows them.
std::vector<District> listedDistricts() {
    adif::TForm25 form;
    std::vector<District> out;
    for (const QString& line : form.findChild<QPlainTextEdit*>("Memo1")->toPlainText().split('\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty()) continue;
        if (text == text.toUpper()) out.push_back({text, {}});
        else if (!out.empty()) out.back().boroughs << text;
    }
    return out;
}

QString readPage() {
    QFile f(QStringLiteral(VR_BUILT_ALASKA_PAGE));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(AlaskaPage, ListsEveryBoroughOfTheListUnderItsDistrict) {
    const QString html = readPage();
    ASSERT_FALSE(html.isEmpty()) << VR_BUILT_ALASKA_PAGE;
    // The browser titles its window with the page's title; the list looks for "ALASKA JUDICIAL" in it.
    const QRegularExpressionMatch title = QRegularExpression("<title>([^<]*)</title>").match(html);
    ASSERT_TRUE(title.hasMatch());
    EXPECT_EQ(title.captured(1), "Alaska Judicial Districts and Boroughs");

    std::vector<District> onPage;
    const QRegularExpression section(R"(<h2>.*?</span>([^<]*)</h2>\s*<ul>(.*?)</ul>)",
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression item("<li>([^<]*)</li>");
    for (auto s = section.globalMatch(html); s.hasNext();) {
        const QRegularExpressionMatch m = s.next();
        District d{m.captured(1), {}};
        for (auto i = item.globalMatch(m.captured(2)); i.hasNext();) d.boroughs << i.next().captured(1);
        onPage.push_back(d);
    }
    const std::vector<District> listed = listedDistricts();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed.front().name, "FIRST SOUTHEASTERN");
    EXPECT_EQ(onPage, listed);
}

// The map beside the list shows each district in the colour of the swatch beside its
// heading, each over a visible part of the picture.
TEST(AlaskaPage, MapShowsEachDistrictInItsColour) {
    const QString html = readPage();
    const QRegularExpressionMatch img = QRegularExpression(R"re(<img id="map" src="([^"]+)" width="(\d+)" height="(\d+)")re").match(html);
    ASSERT_TRUE(img.hasMatch());
    const QString path = QFileInfo(QStringLiteral(VR_BUILT_ALASKA_PAGE)).dir().filePath(img.captured(1));
    const QImage map(path);
    ASSERT_FALSE(map.isNull()) << path.toStdString();
    EXPECT_EQ(map.size(), QSize(img.captured(2).toInt(), img.captured(3).toInt()));

    std::set<QRgb> swatches;
    const QRegularExpression swatch(R"re(class="swatch" style="background: (#[0-9a-f]{6})")re");
    for (auto it = swatch.globalMatch(html); it.hasNext();) swatches.insert(QColor(it.next().captured(1)).rgb());
    ASSERT_EQ(swatches.size(), 4u);
    std::map<QRgb, int> pixels;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            if (swatches.count(map.pixel(x, y))) ++pixels[map.pixel(x, y)];
    for (const QRgb c : swatches) EXPECT_GT(pixels[c], map.width() * map.height() / 300) << QColor(c).name().toStdString();
}

}  // namespace
