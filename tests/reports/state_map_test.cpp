// The state map window and its pictures: the fill of each county by status on the
// real maps, the pockets, the state's totals, the saved maps, the county label and
// the blinking dot.
#include "countydb/data_module.h"
#include "connection/database.h"
#include "reports/state_map.h"
#include "reports/state_map_window.h"
#include "resources/resources.h"
#include "skin/skinned_form.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using namespace reports;

// The counties of one state as the delivered database holds them, with their seeds.
std::vector<MapCounty> deliveredCounties(const QString& code) {
    std::vector<MapCounty> out;
    {
        // A connection of its own, opened read-only, reads the delivered database beside the data
        // module.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("delivered_counties"));
        db.setDatabaseName(QStringLiteral(VR_DELIVERED_DB));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // If the file cannot be opened the list stays empty, and the callers' size assertions then
        // fail.
        if (db.open()) {
            QSqlQuery q(db);
            // Sorting by county name gives a stable order, on which the cycling of statuses and
            // the indices in the tests depend.
            q.prepare(QStringLiteral("SELECT sigla, county, x1, y1 FROM COUNTY WHERE sigla = ? ORDER BY county"));
            q.addBindValue(code);
            q.exec();
            while (q.next())
                out.push_back({q.value(0).toString(), q.value(1).toString(), QStringLiteral("*"), QString(),
                               q.value(2).toInt(), q.value(3).toInt()});
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("delivered_counties"));
    return out;
}

// The pixels of the area around a seed: 4-connected pixels of the seed's colour.
std::vector<QPoint> areaOf(const QImage& map, QPoint seed) {
    // The seed's own colour bounds the area, so a black border or any other colour ends it.
    const QRgb colour = rgbAt(map, seed.x(), seed.y());
    // Visited flags are indexed y * width + x, one for each pixel.
    std::vector<bool> seen(size_t(map.width()) * map.height(), false);
    std::vector<QPoint> out, todo{seed};
    seen[size_t(seed.y()) * map.width() + seed.x()] = true;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        out.push_back(p);
        // Only the four side neighbours are followed, so two areas that touch only at a corner
        // stay separate.
        for (const QPoint n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
            // The index of a neighbour off the picture is never used, because contains is tested
            // before seen.
            const size_t i = size_t(n.y()) * map.width() + n.x();
            if (!map.rect().contains(n) || seen[i] || rgbAt(map, n.x(), n.y()) != colour) continue;
            seen[i] = true;
            todo.push_back(n);
        }
    }
    return out;
}

// Checks that every silver pixel of the built-in map has the colour of the last
// white, yellow or aqua pixel before it in row order; returns how many were silver.
int expectPocketsTakeTheColourBefore(const QImage& coloured, const QImage& builtIn) {
    // last starts as black, so a silver pixel that comes before any white, yellow or aqua pixel is
    // expected to be black.
    QRgb last = mapcolour::black;
    int pockets = 0;
    for (int y = 0; y < builtIn.height(); ++y)
        for (int x = 0; x < builtIn.width(); ++x) {
            const QRgb c = rgbAt(coloured, x, y);
            // Silver in the built-in map marks a pocket pixel, and its colour is checked in the
            // coloured picture.
            if (rgbAt(builtIn, x, y) == mapcolour::silver) {
                ++pockets;
                EXPECT_EQ(c, last) << "pocket pixel " << x << "," << y;
            } else if (c == mapcolour::white || c == mapcolour::yellow || c == mapcolour::aqua) {
                last = c;
            }
        }
    return pockets;
}

MapCounty withStatus(MapCounty c, const char* w, const char* call = "") {
    c.w = QString::fromLatin1(w);
    c.call = QString::fromLatin1(call);
    return c;
}

TEST(StateMapPicture, StatusLettersGiveTheirColours) {
    // The empty letter and any unknown letter fall back to white.
    const std::pair<const char*, QRgb> cases[] = {
        {"*", mapcolour::white}, {"W", mapcolour::yellow}, {"C", mapcolour::aqua}, {"", mapcolour::white},
        {"X", mapcolour::white},
    };
    for (const auto& [w, colour] : cases) EXPECT_EQ(statusColour(w), colour) << w;
}

TEST(StateMapPicture, FloodFillIsFourConnectedOverTheSeedsColour) {
    // A white area, a white pixel touching it only at a corner, a yellow pixel inside,
    // and a black border down the middle.
    QImage img(5, 4, QImage::Format_RGB32);
    img.fill(mapcolour::white);
    for (int y = 0; y < 4; ++y) img.setPixel(3, y, mapcolour::black);
    img.setPixel(2, 0, mapcolour::black);
    img.setPixel(1, 1, mapcolour::yellow);
    img.setPixel(2, 1, mapcolour::black);
    // Nine pixels: of the 12 in columns 0 to 2, (2,0), (2,1) and (1,1) are not white, and the
    // other nine are joined through their sides.
    EXPECT_EQ(floodFill(img, QPoint(0, 0), mapcolour::aqua), 9);
    EXPECT_EQ(rgbAt(img, 1, 1), mapcolour::yellow) << "another colour stops the fill";
    EXPECT_EQ(rgbAt(img, 4, 0), mapcolour::white) << "a black border stops the fill";
    EXPECT_EQ(rgbAt(img, 2, 3), mapcolour::aqua);

    // Two areas meeting only at a corner stay apart.
    QImage diagonal(2, 2, QImage::Format_RGB32);
    diagonal.fill(mapcolour::black);
    diagonal.setPixel(0, 0, mapcolour::white);
    diagonal.setPixel(1, 1, mapcolour::white);
    // Only the seed pixel changes, because its white partner touches it at a corner only.
    EXPECT_EQ(floodFill(diagonal, QPoint(0, 0), mapcolour::yellow), 1);
    EXPECT_EQ(rgbAt(diagonal, 1, 1), mapcolour::white);

    // Filling with the colour already there, or from outside the picture, paints nothing.
    EXPECT_EQ(floodFill(diagonal, QPoint(0, 0), mapcolour::yellow), 0);
    EXPECT_EQ(floodFill(diagonal, QPoint(2, 0), mapcolour::aqua), 0);
    EXPECT_EQ(floodFill(diagonal, QPoint(-1, 0), mapcolour::aqua), 0);
}

TEST(StateMapPicture, OnlySeedsInsideTheMapAndAboveZeroAreFilledAndCounted) {
    QImage map(6, 4, QImage::Format_RGB32);
    map.fill(mapcolour::white);
    QImage picture = map;
    // Only INSIDE has both coordinates above zero and below the width 6 and height 4; ZERO shows
    // that a coordinate of exactly 0 is skipped too.
    const std::vector<MapCounty> counties = {
        {"RI", "INSIDE", "W", "K1A", 2, 2},   {"RI", "ZERO", "C", "K1B", 0, 2},
        {"RI", "LEFT", "C", "K1C", -1, 2},    {"RI", "ABOVE", "C", "K1D", 2, -4},
        {"RI", "RIGHT", "C", "K1E", 6, 2},    {"RI", "BELOW", "W", "K1F", 2, 4},
    };
    const MapColouring c = colourStateMap(picture, map, counties);
    EXPECT_EQ(c.worked, 1);
    EXPECT_EQ(c.confirmed, 0) << "a county with its seed off the map is not counted";
    // The whole test map is one white area, so INSIDE's yellow fill reaches the corner.
    EXPECT_EQ(rgbAt(picture, 0, 0), mapcolour::yellow);
}

class StateMapPictureOnRealMaps : public ::testing::Test {
protected:
    // The resources are set up once for the suite, before any state map is loaded.
    static void SetUpTestSuite() { resources::init(); }
};

TEST_F(StateMapPictureOnRealMaps, CountiesTakeTheirStatusColourAndPocketsTheColourBeforeThem) {
    for (const char* code : {"RI", "VA", "NV"}) {
        SCOPED_TRACE(code);
        const QImage builtIn = resources::stateMap(code);
        std::vector<MapCounty> counties = deliveredCounties(code);
        ASSERT_GT(counties.size(), 4u);
        const char* letters[] = {"*", "W", "C"};
        // The statuses cycle by index: county 0 gets "*", county 1 "W", county 2 "C", county 3 "*"
        // again.
        for (size_t i = 0; i < counties.size(); ++i) counties[i].w = QString::fromLatin1(letters[i % 3]);
        QImage picture = builtIn;
        const MapColouring result = colourStateMap(picture, builtIn, counties);

        int worked = 0, confirmed = 0;
        for (const MapCounty& c : counties) {
            worked += c.w == "W";
            confirmed += c.w == "C";
            // Each pixel of the county's area in the built-in map must now carry its status colour
            // in the picture.
            for (const QPoint p : areaOf(builtIn, QPoint(c.x1, c.y1)))
                ASSERT_EQ(rgbAt(picture, p.x(), p.y()), statusColour(c.w)) << c.county.toStdString();
        }
        EXPECT_EQ(result.worked, worked);
        EXPECT_EQ(result.confirmed, confirmed);
        // Each of the three maps has at least one pocket, so the pocket rule is always exercised.
        EXPECT_GT(expectPocketsTakeTheColourBefore(picture, builtIn), 0);
        // The blue point is taken from the built-in map, and the picture keeps it blue.
        EXPECT_EQ(result.blue, lastBluePoint(builtIn, builtIn.size()));
        EXPECT_EQ(rgbAt(picture, result.blue.x(), result.blue.y()), mapcolour::blue);
    }
}

TEST(StateMapPicture, LabelStartsOneHundredAndTenPixelsLeftOfTheBluePointButNotLeftOfTheEdge) {
    // The x moves 110 to the left and stops at 0, and the y is kept: 300 gives 190, 111 gives 1,
    // and both 110 and 50 give 0.
    const std::pair<QPoint, QPoint> cases[] = {
        {{300, 40}, {190, 40}}, {{111, 7}, {1, 7}}, {{110, 7}, {0, 7}}, {{50, 40}, {0, 40}}, {{0, 0}, {0, 0}},
    };
    for (const auto& [blue, origin] : cases) EXPECT_EQ(labelOrigin(blue), origin) << blue.x() << "," << blue.y();
}

TEST(StateMapPicture, LabelLinesByStatusAndState) {
    const struct {
        MapCounty county;
        QStringList lines;
    } cases[] = {
        {{"NY", "ALBANY", "W", "K2AA"}, {" ALBANY County ", " worked with K2AA "}},
        {{"NY", "BRONX", "C", "N2CC"}, {" BRONX County ", " confirmed by N2CC "}},
        {{"LA", "ACADIA", "C", "W5XX"}, {" ACADIA Parish ", " confirmed by W5XX "}},
        {{"LA", "CADDO", "W", "K5YY"}, {" CADDO Parish ", " worked with K5YY "}},
        {{"NY", "CATTARAUGUS", "*", ""}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(countyLabelLines(c.county), c.lines) << c.county.county.toStdString();
}

TEST(StateMapWindowSize, MapUpTo750PixelsEachSideAndScrollsBeyond) {
    const struct {
        QSize map;
        QSize view;
        bool across, down;
    } cases[] = {
        {{700, 500}, {700, 500}, false, false}, {{750, 750}, {750, 750}, false, false},
        {{800, 600}, {750, 600}, true, false},  {{600, 751}, {600, 750}, false, true},
        {{900, 1200}, {750, 750}, true, true},
    };
    for (const auto& c : cases) {
        const MapView v = mapView(c.map);
        EXPECT_EQ(v.size, c.view) << c.map.width() << "x" << c.map.height();
        EXPECT_EQ(v.scrollsAcross, c.across) << c.map.width() << "x" << c.map.height();
        EXPECT_EQ(v.scrollsDown, c.down) << c.map.width() << "x" << c.map.height();
    }
    // Right of the logging window, or against the screen's right edge.
    EXPECT_EQ(mapWindowLeft(10, 800, 1920, 500), 810);
    EXPECT_EQ(mapWindowLeft(10, 800, 1310, 500), 810);
    EXPECT_EQ(mapWindowLeft(10, 800, 1309, 500), 809);
    EXPECT_EQ(mapWindowLeft(10, 800, 1310, 501), 809);
}

// Rhode Island's five counties in a fixture database, the map window on its tab.
class StateMapWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { resources::init(); }

    void SetUp() override {
        counties = deliveredCounties("RI");
        // The tests below rely on Rhode Island's five counties, looked up by name.
        ASSERT_EQ(counties.size(), 5u);
        {
            // The FixtureDb lives only inside this scope, so it is gone before the data module
            // connects.
            testsupport::FixtureDb db(folder.file("county.db"));
            db.info();
            // RI starts with a total of 0, and the NY row shows whether an Update touches any
            // state but its own.
            db.was("RI", "RHODE ISLAND", 0).was("NY", "NEW YORK", 62, {{"W", 7}, {"C", 3}});
            for (const MapCounty& c : counties)
                db.county("RI", c.county, {{"state", "RHODE ISLAND"}, {"x1", c.x1}, {"y1", c.y1}});
        }
        // The window writes its map files into MAPS; one test removes the folder again to make the
        // writes fail.
        QDir(folder.path()).mkdir("MAPS");
        dm = std::make_unique<core::TDm>();
        dm->connectDatabase();
        dm->openDataSets();
        builtIn = resources::stateMap("RI");
    }

    void setStatus(const QString& county, const char* w, const char* call = "") {
        // The status is changed in the table directly, so the window reads it on its next Update.
        core::execSql(dm->database(), "UPDATE COUNTY SET w = ?, call = ? WHERE sigla = ? AND county = ?",
                      {w, call, "RI", county});
    }
    void setAll(const char* w) {
        for (const MapCounty& c : counties) setStatus(c.county, w, "K1AB");
    }
    const MapCounty& county(const QString& name) const {
        for (const MapCounty& c : counties)
            if (c.county == name) return c;
        // An unknown name throws rather than returning a county with no seed.
        throw std::out_of_range("no county");
    }

    std::unique_ptr<TForm7> window(const QString& tab = "RI", const QString& caption = "Rhode Island") {
        StateMapLink link;
        // The lambdas read the fixture's fields each time they run, so a test can change the tab,
        // the mode, the geometry or the current county after the window is made; an empty tabName
        // falls back to the tab given here.
        link.activeTabName = [this, tab] { return tabName.isEmpty() ? tab : tabName; };
        link.activeCaption = [caption] { return caption; };
        link.mapMode = [this] { return mapMode; };
        link.mainWindowGeometry = [this] { return mainGeometry; };
        link.currentCounty = [this] { return current; };
        return std::make_unique<TForm7>(link);
    }

    std::map<QString, int> wasRow(const QString& code) {
        QSqlQuery q(dm->database());
        q.prepare("SELECT T, W, C, R FROM WAS WHERE sigla = ?");
        q.addBindValue(code);
        q.exec();
        // A state without a row gives an empty map, so a call to at on it throws.
        if (!q.next()) return {};
        return {{"T", q.value(0).toInt()}, {"W", q.value(1).toInt()}, {"C", q.value(2).toInt()}, {"R", q.value(3).toInt()}};
    }

    QImage saved(const QString& name) const {
        // The bitmap is read back as RGB32 for comparison with the test's images; a missing file
        // gives a null image.
        return QImage(folder.file("MAPS/" + name)).convertToFormat(QImage::Format_RGB32);
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<core::TDm> dm;
    std::vector<MapCounty> counties;
    QImage builtIn;
    QString mapMode = "wor";
    QString tabName;
    QRect mainGeometry{20, 30, 100, 400};  // the logging window's frame
    std::optional<MapCounty> current;
};

TEST_F(StateMapWindowTest, UpdateColoursTheSavedMapAndCountsTotalsOnlyAmongCountiesWithSeeds) {
    // Washington is confirmed but has no seed point: it counts in T and R only.
    core::execSql(dm->database(), "UPDATE COUNTY SET x1 = 0, y1 = 0 WHERE county = ?", {"WASHINGTON"});
    setStatus("BRISTOL", "*");
    setStatus("KENT", "W", "K1KK");
    setStatus("NEWPORT", "C", "W1NN");
    setStatus("PROVIDENCE", "W", "N1PP");
    setStatus("WASHINGTON", "C", "W1WW");
    // The shared table is placed on NY, to check that Update leaves its row where it was.
    dm->was.locate("sigla", {"NY"});
    current = withStatus(county("KENT"), "W", "K1KK");

    auto w = window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->SpeedButton3Click();

    // Among the seeded counties KENT, PROVIDENCE and NEWPORT give W 3, so a confirmed county
    // counts as worked too; NEWPORT alone gives C 1, and R is 5 - 1 = 4.
    EXPECT_EQ(wasRow("RI"), (std::map<QString, int>{{"T", 5}, {"W", 3}, {"C", 1}, {"R", 4}}));
    EXPECT_EQ(wasRow("NY"), (std::map<QString, int>{{"T", 62}, {"W", 7}, {"C", 3}, {"R", 62}}))
        << "only the map's own state is rewritten";
    EXPECT_EQ(dm->was.text("sigla"), "NY") << "the shared table stays on its row";
    ASSERT_TRUE(dm->was.locate("sigla", {"RI"}));
    EXPECT_EQ(dm->was.value("T").toInt(), 5) << "the shared table shows the new totals";

    const QImage map = saved("RI.bmp");
    ASSERT_EQ(map.size(), builtIn.size());
    // WASHINGTON's area stays white because the window has no seed from which to fill it.
    const std::map<QString, QRgb> expected = {{"BRISTOL", mapcolour::white},    {"KENT", mapcolour::yellow},
                                              {"NEWPORT", mapcolour::aqua},     {"PROVIDENCE", mapcolour::yellow},
                                              {"WASHINGTON", mapcolour::white}};
    for (const MapCounty& c : counties)
        for (const QPoint p : areaOf(builtIn, QPoint(c.x1, c.y1)))
            ASSERT_EQ(rgbAt(map, p.x(), p.y()), expected.at(c.county)) << c.county.toStdString();
    EXPECT_GT(expectPocketsTakeTheColourBefore(map, builtIn), 0);
    EXPECT_EQ(saved("pass.bmp"), builtIn) << "pass.bmp is the plain map";

    // The label is on the screen only: silver from 110 pixels left of the name's last
    // blue pixel, 4 below it.
    const QPoint blue = lastBluePoint(builtIn, builtIn.size());
    // labelOrigin gives the label's left end, and the label starts 4 pixels below the blue point.
    const QPoint at = labelOrigin(blue) + QPoint(0, 4);
    EXPECT_EQ(rgbAt(w->picture(), at.x(), at.y()), mapcolour::silver);
    EXPECT_NE(rgbAt(map, at.x(), at.y()), mapcolour::silver);
    // Timer1 drives the blinking dot and runs after an Update.
    EXPECT_TRUE(w->Timer1->isActive());
}

TEST_F(StateMapWindowTest, ACountyWhoseStatusChangesLeavesNoPocketInItsOldColour) {
    auto w = window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    setAll("C");
    w->SpeedButton3Click();
    // With every county confirmed, every pocket is aqua in this first map.
    const QImage allConfirmed = saved("RI.bmp");

    setAll("*");
    setStatus("PROVIDENCE", "W", "N1PP");
    w->SpeedButton3Click();
    const QImage changed = saved("RI.bmp");

    // The same statuses coloured on a fresh copy of the built-in map.
    QFile::remove(folder.file("MAPS/RI.bmp"));
    w->SpeedButton3Click();
    const QImage fresh = saved("RI.bmp");
    EXPECT_TRUE(changed == fresh) << "pockets kept the colour of an earlier Update";
    int repainted = 0;
    // These are the pocket pixels whose colour differs between the all-confirmed map and the
    // changed one.
    for (int y = 0; y < builtIn.height(); ++y)
        for (int x = 0; x < builtIn.width(); ++x)
            if (rgbAt(builtIn, x, y) == mapcolour::silver && rgbAt(allConfirmed, x, y) != rgbAt(changed, x, y))
                ++repainted;
    EXPECT_GT(repainted, 0) << "the second Update repaints pockets";
}

TEST_F(StateMapWindowTest, MapModeShowsThePlainMapWithoutToolBarAndOtherwiseTheColouredMap) {
    auto w = window();
    // The parts of the window are found by their object names.
    auto* toolBar = w->findChild<QWidget*>("ToolBar1");
    auto* panel = w->findChild<QWidget*>("Panel1");
    auto* box = w->findChild<QScrollArea*>("ScrollBox1");
    ASSERT_TRUE(toolBar && panel && box);
    ASSERT_TRUE(w->findChild<QToolButton*>("SpeedButton3"));
    EXPECT_EQ(w->findChild<QWidget*>("Panel2")->toolTip(), "Changes color of Worked Counties ");
    EXPECT_EQ(w->findChild<QWidget*>("Panel3")->toolTip(), "Changes color of Confirmed Counties ");

    mapMode = "map";
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(w->windowTitle(), "Map of Rhode Island's Counties");
    EXPECT_FALSE(toolBar->isVisible());
    // With no tool bar the scroll box sits at the top, while in the coloured mode it sits 38
    // pixels down.
    EXPECT_EQ(box->y(), 0);
    EXPECT_EQ(w->picture(), builtIn);
    // The map mode writes pass.bmp only and saves no coloured map.
    EXPECT_FALSE(QFile::exists(folder.file("MAPS/RI.bmp")));
    EXPECT_EQ(saved("pass.bmp"), builtIn);
    EXPECT_EQ(w->size(), builtIn.size());
    // The logging window's frame starts at 20 and is 100 wide, so the map opens at x 120, level
    // with its top at 30.
    EXPECT_EQ(w->pos(), QPoint(120, 30)) << "right of the logging window, level with its top";

    // "wor": the coloured map starts as the built-in map and is shown under the tool bar.
    mapMode = "wor";
    // MostraForm7 reloads the window in the current mode and returns true when the map files can
    // be written.
    ASSERT_TRUE(w->MostraForm7());
    EXPECT_TRUE(toolBar->isVisible());
    EXPECT_EQ(box->y(), 38);
    EXPECT_EQ(saved("RI.bmp"), builtIn);
    EXPECT_EQ(w->height(), 38 + builtIn.height());

    // A coloured map already saved is the one shown.
    QImage yellow = builtIn;
    yellow.setPixel(1, 1, mapcolour::yellow);
    // A coloured map that is already saved is shown in place of a fresh copy of the built-in map.
    ASSERT_TRUE(yellow.save(folder.file("MAPS/RI.bmp"), "BMP"));
    ASSERT_TRUE(w->MostraForm7());
    EXPECT_EQ(rgbAt(w->picture(), 1, 1), mapcolour::yellow);
}

TEST_F(StateMapWindowTest, UnderTheSkinTheWholeMapAndTitleShowWithoutScrollBars) {
    // Alabama's map is narrower than its title with the caption buttons beside it: the
    // window grows to the title, the map keeps its size.
    for (const auto& [code, caption] : {std::pair{"AL", "Alabama"}, std::pair{"TX", "Texas"}}) {
        SCOPED_TRACE(code);
        const QImage map = resources::stateMap(code);
        auto w = window(code, caption);
        // The skin form is a child of the window and is destroyed with it.
        auto* skinForm = new skin::ToxForm(w.get());
        skin::UseProgramLook(skinForm, skin::oxbStart | skin::oxbOnTop);
        // The skin's frame margins hold its caption bar and are part of the window's height.
        const QMargins frame = w->contentsMargins();
        ASSERT_GT(frame.top(), 10) << "the skin's caption bar";
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        auto* box = w->findChild<QScrollArea*>("ScrollBox1");
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(box->verticalScrollBar()->isVisible());
        EXPECT_EQ(box->viewport()->height(), map.height());
        EXPECT_GE(box->viewport()->width(), map.width());
        // The height is the 38-pixel tool bar, the map and the skin's top and bottom frame.
        EXPECT_EQ(w->height(), 38 + map.height() + frame.top() + frame.bottom());
        EXPECT_EQ(skinForm->CaptionShortfall(), 0) << w->windowTitle().toStdString();
    }
}

// The geometry a window has when it is told to show, before the window system shows it.
class GeometryAtShow : public QObject {
public:
    explicit GeometryAtShow(QWidget* w) { w->installEventFilter(this); }
    QRect geometry;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the Show event is recorded, which arrives before the window system maps the window.
        if (event->type() == QEvent::Show) geometry = static_cast<QWidget*>(watched)->geometry();
        // Returning false lets every event go on to the window.
        return false;
    }
};

// Counts the events of one kind a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* w, QEvent::Type type, int* count) : type_(type), count_(count) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // count_ points at a counter owned by the test, which must outlive this filter.
        if (event->type() == type_) ++*count_;
        return false;
    }

private:
    QEvent::Type type_;
    int* count_;
};

TEST_F(StateMapWindowTest, PlaceAndSizeAreSetBeforeTheWindowShows) {
    // As the program shows it: skinned, from the logging window's map buttons, again
    // after the logging window has moved and for another state.
    mapMode = "map";
    auto w = window();
    skin::UseProgramLook(new skin::ToxForm(w.get()), skin::oxbStart | skin::oxbOnTop);
    GeometryAtShow seen(w.get());
    w->showFromLoggingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(seen.geometry.topLeft(), QPoint(120, 30)) << "right of the logging window, level with its top";
    EXPECT_EQ(seen.geometry, w->geometry());

    mainGeometry = QRect(60, 80, 150, 400);
    tabName = "NV";
    w->showFromLoggingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The logging window now starts at 60 and is 150 wide, so the map opens at 210, level with its
    // top at 80.
    EXPECT_EQ(seen.geometry.topLeft(), QPoint(210, 80));
    EXPECT_EQ(seen.geometry, w->geometry());
    // tabName now overrides the tab given at creation, so Nevada's map is loaded.
    EXPECT_EQ(w->StateBitmap(), resources::stateMap("NV"));

    // Each opening is a native window made at its place, never one moved while hidden.
    const WId before = w->winId();
    int made = 0;
    EventCounter native(w.get(), QEvent::WinIdChange, &made);
    w->hide();
    w->showFromLoggingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_GT(made, 0);
    EXPECT_NE(w->winId(), before);
    // The native window is made at the new place with the size seen at the Show event.
    EXPECT_EQ(w->windowHandle()->geometry(), QRect(QPoint(210, 80), seen.geometry.size()));

    // A move once it shows, the window manager's or the user's, is where it stays.
    w->windowHandle()->setPosition(0, 0);
    QTest::qWait(200);
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->windowHandle()->position(), QPoint(0, 0));
}

TEST_F(StateMapWindowTest, IndianaAndOregonTabsLoadTheirMaps) {
    // The tab names INO and ORE stand for the state codes IN and OR.
    for (const auto& [tab, code] : {std::pair{"INO", "IN"}, std::pair{"ORE", "OR"}}) {
        auto w = window(tab, "State");
        mapMode = "map";
        ASSERT_TRUE(w->MostraForm7()) << tab;
        EXPECT_EQ(w->StateBitmap(), resources::stateMap(code)) << tab;
        EXPECT_EQ(w->picture(), resources::stateMap(code)) << tab;
    }
}

TEST_F(StateMapWindowTest, GridClickInMapModeLabelsAWorkedCountyUnderTheStateName) {
    mapMode = "map";
    // Rhode Island's name ends far enough right; Nevada's is nearer the edge than 110 pixels.
    for (const char* code : {"RI", "NV"}) {
        SCOPED_TRACE(code);
        auto w = window(code, "State");
        const QImage map = resources::stateMap(code);
        const QPoint blue = lastBluePoint(map, map.size());
        const QPoint origin = labelOrigin(blue);
        // Nevada's last blue pixel lies less than 110 pixels from the left edge, so the label
        // starts at 0.
        if (QString(code) == "NV") {
            EXPECT_EQ(origin.x(), 0);
        }

        current = MapCounty{code, "COUNTY", "*", ""};
        w->labelSelectedCounty();
        EXPECT_EQ(w->picture(), map) << "a county never worked gets no label";

        current = MapCounty{code, "COUNTY", "W", "K1AB"};
        w->labelSelectedCounty();
        // Rows 4 and 16 below the blue point are label background at the label's left end.
        for (const int below : {4, 16}) EXPECT_EQ(rgbAt(w->picture(), origin.x(), blue.y() + below), mapcolour::silver);
        int blueInLabel = 0;
        // The blue pixels are counted in a box 100 wide and 24 high under the blue point, and the
        // loop stops at the map's bottom.
        for (int y = blue.y() + 4; y < blue.y() + 28 && y < map.height(); ++y)
            for (int x = origin.x(); x < origin.x() + 100; ++x) blueInLabel += rgbAt(w->picture(), x, y) == mapcolour::blue;
        EXPECT_GT(blueInLabel, 20) << "the label's text is blue";
        EXPECT_EQ(saved("pass.bmp"), map) << "the file carries no label";

        // In the coloured mode the click only reloads the map.
        mapMode = "wor";
        w->labelSelectedCounty();
        // In "wor" mode the picture is the saved coloured map of that state.
        EXPECT_EQ(w->picture(), saved(QString(code) + ".bmp"));
        mapMode = "map";
    }
}

TEST_F(StateMapWindowTest, DotBlinksRedAndWhiteOnTheCurrentCounty) {
    mapMode = "map";
    auto w = window();
    ASSERT_TRUE(w->MostraForm7());
    const MapCounty kent = county("KENT");
    current = withStatus(kent, "W", "K1KK");
    // A point 3 pixels right of and below Kent's seed lies inside the dot.
    const QPoint inside(kent.x1 + 3, kent.y1 + 3);
    w->Timer1Timer();
    EXPECT_EQ(rgbAt(w->picture(), inside.x(), inside.y()), mapcolour::red);
    // The line to the dot starts at the corner (0, 0).
    EXPECT_EQ(rgbAt(w->picture(), 0, 0), mapcolour::red) << "a red line from the corner";
    w->Timer1Timer();
    EXPECT_EQ(rgbAt(w->picture(), inside.x(), inside.y()), mapcolour::white);
    w->Timer1Timer();
    EXPECT_EQ(rgbAt(w->picture(), inside.x(), inside.y()), mapcolour::red);

    // Nothing on the all-states tab, for a county without a seed, or of another state.
    const QImage before = w->picture();
    // "states" is the all-states tab, on which no dot is drawn.
    tabName = "states";
    w->Timer1Timer();
    tabName.clear();
    current = MapCounty{"RI", "NOWHERE", "W", "K1AB", 0, 0};
    w->Timer1Timer();
    // An NY county with Kent's seed must draw nothing on Rhode Island's map.
    current = MapCounty{"NY", "ALBANY", "W", "K2AA", kent.x1, kent.y1};
    w->Timer1Timer();
    // Each seed lies just off one edge: left, top, right (x equal to the width) and bottom (y
    // equal to the height).
    for (const QPoint outside : {QPoint(-3, 40), QPoint(40, -3), QPoint(builtIn.width(), 40),
                                 QPoint(40, builtIn.height())}) {
        current = MapCounty{"RI", "KENT", "W", "K1KK", outside.x(), outside.y()};
        w->Timer1Timer();
    }
    // None of these ticks changed the picture.
    EXPECT_EQ(w->picture(), before);
}

TEST_F(StateMapWindowTest, MissingMapsFolderShowsTheErrorAndLeavesTheWindowUsable) {
    testsupport::ScriptedMessages messages;
    // Answering OK ahead of time lets the error dialog close without a user.
    messages.answer(core::mrOk);
    // With no MAPS folder, writing pass.bmp fails.
    ASSERT_TRUE(QDir(folder.file("MAPS")).removeRecursively());
    auto w = window();
    EXPECT_FALSE(w->MostraForm7());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().type, core::mtError);
    // The text begins with this exact prefix, which ends in a carriage return.
    EXPECT_TRUE(messages.last().text.startsWith("The map cannot be written:\r")) << messages.last().text.toStdString();
    EXPECT_TRUE(messages.last().text.contains("pass.bmp"));

    // A second OK is queued before Update, which also runs without the MAPS folder.
    messages.answer(core::mrOk);
    w->SpeedButton3Click();
    EXPECT_EQ(wasRow("RI").at("T"), 0) << "a failed Update writes no totals";
    // The override cursor is restored after the failed Update.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
