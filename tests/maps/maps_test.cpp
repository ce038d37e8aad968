// The committed maps checked against the delivered database: every county's
// seed pixel fills exactly its own area, the state's name leaves room for the
// county label, and every state's point lies on its state on the USA map.
#include "resources/resources.h"

#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr QRgb kBlack = 0x000000, kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kBlue = 0x0000FF, kYellow = 0xFFFF00,
               kAqua = 0x00FFFF, kLime = 0x00FF00;

bool special(QRgb c) {
    c &= 0xFFFFFF;
    return c == kBlack || c == kWhite || c == kSilver || c == kBlue || c == kYellow || c == kAqua || c == kLime;
}
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

struct Point {
    QString name;
    int x = 0, y = 0;
};

// The rows of the delivered database, read once.
struct Delivered {
    std::map<QString, std::vector<Point>> counties;  // by state code
    std::map<QString, Point> states;                 // by state code, name = state
};

const Delivered& delivered() {
    static const Delivered data = [] {
        Delivered d;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maps_test"));
            db.setDatabaseName(QStringLiteral(VR_DELIVERED_DB));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("select sigla, county, x1, y1 from county"));
                while (q.next()) d.counties[q.value(0).toString()].push_back({q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()});
                q.exec(QStringLiteral("select sigla, state, x1, y1 from was"));
                while (q.next()) d.states[q.value(0).toString()] = {q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()};
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maps_test"));
        return d;
    }();
    return data;
}

class Maps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { resources::init(); }
    void SetUp() override {
        ASSERT_EQ(delivered().states.size(), 50u);
        ASSERT_EQ(delivered().counties.size(), 50u);
    }
};

// The pixels a 4-connected fill up to black reaches from a seed, as the map window fills.
std::vector<QPoint> fillFrom(const QImage& image, QPoint seed) {
    std::vector<uint8_t> seen(size_t(image.width()) * image.height(), 0);
    std::vector<QPoint> reached, stack{seed};
    seen[size_t(seed.y()) * image.width() + seed.x()] = 1;
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        reached.push_back(p);
        for (const QPoint n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
            if (!image.rect().contains(n) || seen[size_t(n.y()) * image.width() + n.x()] || at(image, n.x(), n.y()) == kBlack) continue;
            seen[size_t(n.y()) * image.width() + n.x()] = 1;
            stack.push_back(n);
        }
    }
    return reached;
}

TEST_F(Maps, EveryStateHasItsMapAndOtherCodesHaveNone) {
    for (const auto& [sigla, state] : delivered().states) {
        const QImage map = resources::stateMap(sigla);
        ASSERT_FALSE(map.isNull()) << sigla.toStdString();
        EXPECT_EQ(map.format(), QImage::Format_RGB32);
        EXPECT_LE(map.width(), 700) << sigla.toStdString();
        EXPECT_LE(map.height(), 500) << sigla.toStdString();
    }
    for (const char* other : {"", "XX", "ny", "USA", "../USA", "N"}) EXPECT_TRUE(resources::stateMap(other).isNull()) << other;
}

TEST_F(Maps, ColoursFollowWhatTheMapWindowAndTheMapSheetExpect) {
    for (const auto& [sigla, state] : delivered().states) {
        const QImage map = resources::stateMap(sigla);
        int blue = 0, lime = 0, specialAtEdge = 0;
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x) {
                const QRgb c = at(map, x, y);
                blue += c == kBlue;
                lime += c == kLime;
                if ((x == 0 || y == 0 || x == map.width() - 1 || y == map.height() - 1) && special(c)) ++specialAtEdge;
            }
        EXPECT_GT(blue, 0) << sigla.toStdString() << ": the state's name is missing";
        EXPECT_EQ(lime, 0) << sigla.toStdString();
        EXPECT_EQ(specialAtEdge, 0) << sigla.toStdString() << ": the outside uses a colour the program looks for";
    }
    // Virginia's independent cities and Carson City belong to no county: they are silver.
    for (const char* sigla : {"VA", "NV"}) {
        const QImage map = resources::stateMap(sigla);
        bool silver = false;
        for (int y = 0; y < map.height() && !silver; ++y)
            for (int x = 0; x < map.width() && !silver; ++x) silver = at(map, x, y) == kSilver;
        EXPECT_TRUE(silver) << sigla;
    }
}

TEST_F(Maps, EachSeedFillsOnlyItsOwnCounty) {
    for (const auto& [sigla, counties] : delivered().counties) {
        const QImage map = resources::stateMap(sigla);
        ASSERT_FALSE(map.isNull()) << sigla.toStdString();
        std::vector<int> owner(size_t(map.width()) * map.height(), -1);
        for (size_t i = 0; i < counties.size(); ++i) {
            const Point& c = counties[i];
            const std::string what = sigla.toStdString() + " " + c.name.toStdString();
            if (c.x == 0 || c.y == 0) continue;  // counties without a seed are checked below
            ASSERT_TRUE(map.rect().contains(c.x, c.y)) << what;
            ASSERT_EQ(at(map, c.x, c.y), kWhite) << what;
            const int other = owner[size_t(c.y) * map.width() + c.x];
            ASSERT_EQ(other, -1) << what << " shares its area with " << counties[std::max(other, 0)].name.toStdString();
            for (const QPoint p : fillFrom(map, QPoint(c.x, c.y))) {
                ASSERT_EQ(at(map, p.x(), p.y()), kWhite) << what << ": the fill leaves the county at " << p.x() << "," << p.y();
                ASSERT_TRUE(p.x() > 0 && p.y() > 0 && p.x() < map.width() - 1 && p.y() < map.height() - 1) << what;
                owner[size_t(p.y()) * map.width() + p.x()] = int(i);
            }
        }
    }
}

TEST_F(Maps, EveryCountyHasASeed) {
    // At the maps' scale even the smallest county keeps pixels of its own.
    QStringList unseeded;
    for (const auto& [sigla, counties] : delivered().counties)
        for (const Point& c : counties)
            if (c.x == 0 || c.y == 0) unseeded << sigla + QLatin1Char(' ') + c.name;
    EXPECT_EQ(unseeded.join(QStringLiteral(", ")).toStdString(), "");
}

TEST_F(Maps, TheNameLeavesRoomBelowForTheCountyLabel) {
    // The map window writes the county's label 110 pixels left of the last pure
    // blue pixel (scanning rows from the top) and 4 below it, in two lines.
    for (const auto& [sigla, state] : delivered().states) {
        const QImage map = resources::stateMap(sigla);
        QPoint last;
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x)
                if (at(map, x, y) == kBlue) last = QPoint(x, y);
        const QRect label(std::max(last.x(), 110) - 110, last.y() + 4, 200, 28);
        ASSERT_TRUE(map.rect().contains(label)) << sigla.toStdString();
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                ASSERT_FALSE(special(at(map, x, y))) << sigla.toStdString() << ": the label would cover the map at " << x << "," << y;
    }
}

TEST_F(Maps, EveryStatePointLiesOnItsStateClearOfTheCaption) {
    const QImage usa = resources::usaMap();
    ASSERT_EQ(usa.size(), QSize(200, 142));
    // Each state's pixels carry palette entry 16 + the position of its code among the sorted codes.
    const QImage indexed(QStringLiteral(":/maps/USA.png"));
    ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
    ASSERT_EQ(indexed.colorCount(), 256);
    QStringList codes;
    for (const auto& [sigla, state] : delivered().states) codes << sigla;
    codes.sort();
    const QRect caption(88, 110, 200 - 88, 142 - 110);  // where the main window writes the state's name
    for (const auto& [sigla, state] : delivered().states) {
        const QRect dot(state.x, state.y, 6, 6);  // the red dot drawn at the point
        EXPECT_TRUE(state.x > 0 && state.y > 0 && usa.rect().contains(dot)) << sigla.toStdString();
        EXPECT_FALSE(dot.intersects(caption)) << sigla.toStdString();
        if (usa.rect().contains(state.x, state.y)) {
            EXPECT_EQ(indexed.pixelIndex(state.x, state.y), 16 + codes.indexOf(sigla)) << sigla.toStdString();
        }
    }
}

}  // namespace
