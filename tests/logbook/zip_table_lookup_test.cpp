// The county lookups with no lookup site set: the ZIP window and the city button
// answer from the delivered ZIP code table, without the network, and the logging
// window selects the state tab and fills the county as after a web answer.
#include "../online/online_fixture.h"

#include "countydb/data_module.h"
#include "startwindows/start_window.h"
#include "countydb/startup.h"
#include "logbook/logging_window.h"
#include "logbook/state_tabs.h"
#include "online/zip_search_window.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

class ZipTableLookupTest : public onlinetest::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        configure([](online::OnlineConfig& c) {
            c.countyLookupSite.clear();
            c.updateServer.clear();
        });
        core::TForm1::internetTest() = [this] {
            ++internetTests;
            return false;
        };
        folder.installDeliveredDatabase();
        if (withTable) folder.installZipTable();
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
        form = std::make_unique<logbook::TForm3>();
        zipWindow = std::make_unique<online::TForm23>(form.get());
        form->setZipWindow(zipWindow.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Claimcounty1Click();
    }
    void TearDown() override {
        zipWindow.reset();
        form.reset();
        core::TForm1::internetTest() = {};
        EXPECT_EQ(internetTests, 0) << "the table answers without the internet test";
        OnlineFixture::TearDown();
    }

    QLineEdit* edit(const char* name) { return form->findChild<QLineEdit*>(name); }
    void selectTab(const char* tab) { form->Frame51->tabs()->button(logbook::tabIndexOf(tab))->click(); }

    // Types the code into the ZIP window opened by the ZIP button and presses Search;
    // a window still open afterwards is closed with its Close button.
    void lookUpZip(const QString& zip) {
        bool typed = false;
        QTimer::singleShot(0, zipWindow.get(), [&] {
            QTest::keyClicks(zipWindow->findChild<QLineEdit*>("EditZIP"), zip);
            QTest::mouseClick(zipWindow->findChild<QPushButton*>("Button1"), Qt::LeftButton);
            if (zipWindow->isVisible()) QTest::mouseClick(zipWindow->findChild<QPushButton*>("Button2"), Qt::LeftButton);
            typed = true;
        });
        form->findChild<QAbstractButton*>("BuCtyZIP")->click();
        EXPECT_TRUE(typed);
    }
    // Selects the tab (which clears the entry fields), types a call and the city, and
    // presses the city button.
    void lookUpCity(const char* tab, const char* city) {
        selectTab(tab);
        edit("Edicall")->setText("K1ABC");
        edit("edicity")->setText(city);
        form->findChild<QAbstractButton*>("BuCtyname")->click();
    }

    // The counties the grid lists, and the current one.
    QStringList gridCounties() {
        core::DataSet& q = dm->Qcty;
        const int current = q.recNo();
        QStringList counties;
        for (int i = 0; i < q.recordCount(); ++i) {
            q.setRecNo(i);
            counties << q.text("county");
        }
        q.setRecNo(current);
        return counties;
    }
    QString currentCounty() { return dm->Qcty.text("county"); }
    bool errorShown() { return form->findChild<QLabel*>("error")->isVisible(); }

    bool withTable = true;
    int internetTests = 0;
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<core::TDm> dm;
    std::unique_ptr<logbook::TForm3> form;
    std::unique_ptr<online::TForm23> zipWindow;
};

struct ZipCase {
    const char* zip;
    const char* tab;        // the active tab afterwards
    const char* county;     // the county field afterwards
    QStringList grid;       // the counties the grid lists (empty: none of the database)
    bool notInDatabase;     // the county field shows the "not in this State" error
};

TEST_F(ZipTableLookupTest, ZipCodesFillTheirCounty) {
    const ZipCase cases[] = {
        {"90210", "CA", "LOS ANGELES", {"LOS ANGELES"}, false},
        {"06103", "CT", "HARTFORD", {"HARTFORD"}, false},  // a planning region in GeoNames
        {"99801", "AK", "FIRST SOUTHEASTERN", {"FIRST SOUTHEASTERN"}, false},
        {"46204", "INO", "MARION", {"MARION"}, false},
        {"97401", "ORE", "LANE", {"LANE"}, false},
        {"22314", "VA", "ALEXANDRIA CITY", {}, true},  // an independent city
        // A code reaching five counties: its own filled in, all listed.
        {"39837", "GA", "MILLER", {"BAKER", "DECATUR", "EARLY", "MILLER", "SEMINOLE"}, false},
        // The county where most of the code's people live, though the place's other codes lie
        // mostly in another.
        {"77494", "TX", "FORT BEND", {"FORT BEND", "HARRIS", "WALLER"}, false},
        {"22030", "VA", "FAIRFAX", {"FAIRFAX"}, false},  // beside Fairfax city
    };
    for (const ZipCase& c : cases) {
        SCOPED_TRACE(c.zip);
        edit("edicity")->setText("TYPED TOWN");
        edit("Edicall")->setText("K1ABC");
        lookUpZip(c.zip);
        EXPECT_EQ(form->Frame51->activeTabName(), c.tab);
        EXPECT_EQ(edit("Edicty")->text(), c.county);
        EXPECT_EQ(gridCounties(), c.grid);
        if (!c.grid.isEmpty()) EXPECT_EQ(currentCounty(), c.county);
        EXPECT_EQ(errorShown(), c.notInDatabase);
        EXPECT_NE(edit("edicity")->text(), "TYPED TOWN") << "the city of the code replaces a typed one";
        EXPECT_EQ(edit("Edicall")->text(), "K1ABC");
    }
    EXPECT_TRUE(messages.shown().empty());
}

// What the logging window shows of its active state: the state line and name, the
// small USA map, the map buttons and the Alaska button.
QStringList stateView(logbook::TForm3& form) {
    const auto label = [&form](const char* name) { return form.findChild<QLabel*>(name); };
    const auto button = [&form](const char* name) { return form.findChild<QToolButton*>(name); };
    const QImage map = label("Image1")->pixmap().toImage();
    return {label("Statelabel")->text(),
            label("DBText3")->isVisible() ? label("DBText3")->text() : QString("(hidden)"),
            QString::number(qHashBits(map.constBits(), map.sizeInBytes())),
            button("SpeedButton2")->isVisible() ? button("SpeedButton2")->text() : QString("(hidden)"),
            button("SpeedButton1")->isEnabled() ? "Work/Conf enabled" : "Work/Conf disabled",
            button("SpeedButton7")->isVisible() ? "Convert shown" : "Convert hidden",
            label("labTIPOcty")->text()};
}

// A lookup that answers another state leaves the window as a click on that state's tab
// does, then fills the county; what the user typed in the other fields stays.
TEST_F(ZipTableLookupTest, AnotherStatesAnswerShowsThatState) {
    const struct {
        const char* zip;
        const char* tab;
        const char* county;
    } cases[] = {{"30317", "GA", "DEKALB"}, {"99801", "AK", "FIRST SOUTHEASTERN"}, {"46204", "INO", "MARION"}, {"36104", "AL", "MONTGOMERY"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zip);
        selectTab(c.tab);
        const QStringList clicked = stateView(*form);
        selectTab("AL");
        form->findChild<QToolButton*>("SpeedButton2")->click();  // the map opened enables Work/Conf
        edit("Edicall")->setText("K1ABC");
        edit("Ediname")->setText("ANN");
        lookUpZip(c.zip);
        EXPECT_EQ(form->Frame51->activeTabName(), c.tab);
        if (QString(c.tab) != "AL") EXPECT_EQ(stateView(*form), clicked);
        EXPECT_EQ(form->findChild<QToolButton*>("SpeedButton2")->text(), "Map of " + QString(c.tab).left(2));
        EXPECT_EQ(edit("Edicty")->text(), c.county);
        EXPECT_EQ(currentCounty(), c.county);
        EXPECT_EQ(edit("Edicall")->text(), "K1ABC");
        EXPECT_EQ(edit("Ediname")->text(), "ANN");
    }
    EXPECT_TRUE(messages.shown().empty());
}

// The editing keys of the ZIP field: what is typed over a selection replaces it.
TEST_F(ZipTableLookupTest, TypingOverTheSelectedCodeReplacesIt) {
    QTimer::singleShot(0, zipWindow.get(), [this] {
        auto* zip = zipWindow->findChild<QLineEdit*>("EditZIP");
        QTest::keyClicks(zip, "123");
        QTest::keyClick(zip, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(zip, "30317");
        EXPECT_EQ(zip->text(), "30317");
        QTest::keyClick(zip, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(zip, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(zip, Qt::Key_Backspace);
        QTest::keyClick(zip, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(zip->text(), "30317");
        QTest::mouseClick(zipWindow->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    form->findChild<QAbstractButton*>("BuCtyZIP")->click();
    EXPECT_EQ(form->Frame51->activeTabName(), "GA");
    EXPECT_EQ(edit("Edicty")->text(), "DEKALB");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ZipTableLookupTest, ZipCodeOfDistrictOfColumbiaOnlyBeeps) {
    selectTab("MD");
    edit("Edicty")->setText("MONT");
    const int before = beeps;
    lookUpZip("20500");
    EXPECT_EQ(beeps, before + 1);
    EXPECT_EQ(form->Frame51->activeTabName(), "MD");
    EXPECT_EQ(edit("Edicty")->text(), "MONT");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ZipTableLookupTest, UnknownZipCodeIsATypingError) {
    selectTab("MD");
    messages.answer(core::mrOk);
    lookUpZip("00011");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "ZIP code not found! Possible typing error.");
    EXPECT_EQ(form->Frame51->activeTabName(), "MD");
    EXPECT_EQ(edit("Edicty")->text(), "");
}

struct CityCase {
    const char* tab;
    const char* city;
    const char* county;
    QStringList grid;
    bool notInDatabase;
};

TEST_F(ZipTableLookupTest, CitiesFillTheirCounty) {
    const CityCase cases[] = {
        {"CA", "Beverly Hills", "LOS ANGELES", {"LOS ANGELES"}, false},
        {"CT", "WESTPORT", "FAIRFIELD", {"FAIRFIELD"}, false},
        {"AK", "JUNEAU", "FIRST SOUTHEASTERN", {"FIRST SOUTHEASTERN"}, false},
        {"VA", "NORFOLK", "NORFOLK CITY", {}, true},
        // Found in several counties of the state: the first of the table filled, all listed.
        {"MA", "BOSTON", "SUFFOLK", {"MIDDLESEX", "NORFOLK", "SUFFOLK"}, false},
        {"MN", "ST PAUL", "RAMSEY", {"ANOKA", "DAKOTA", "HENNEPIN", "RAMSEY", "WASHINGTON"}, false},
    };
    for (const CityCase& c : cases) {
        SCOPED_TRACE(c.city);
        lookUpCity(c.tab, c.city);
        EXPECT_EQ(form->Frame51->activeTabName(), c.tab);
        EXPECT_EQ(edit("Edicty")->text(), c.county);
        EXPECT_EQ(gridCounties(), c.grid);
        if (!c.grid.isEmpty()) EXPECT_EQ(currentCounty(), c.county);
        EXPECT_EQ(errorShown(), c.notInDatabase);
        EXPECT_EQ(edit("edicity")->text(), QString(c.city).toUpper());
        EXPECT_EQ(edit("Edicall")->text(), "K1ABC");
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ZipTableLookupTest, UnknownCityOffersTheZipLookup) {
    messages.answer(core::mrNo);
    lookUpCity("CA", "NOWHERE AT ALL");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "City not found!\rPossible typing error or city not in " +
                                        form->Frame51->activeCaption() + " state.\rDo you want to try a search by ZIP?");
    EXPECT_EQ(edit("Edicty")->text(), "");
    EXPECT_TRUE(edit("edicity")->hasFocus());
}

class ZipTableMissingTest : public ZipTableLookupTest {
protected:
    void SetUp() override {
        withTable = false;
        ZipTableLookupTest::SetUp();
    }
};

TEST_F(ZipTableMissingTest, LookupsSaySoAndChangeNothing) {
    selectTab("MD");
    messages.answer(core::mrOk).answer(core::mrOk);
    lookUpZip("90210");
    lookUpCity("CA", "BEVERLY HILLS");
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const core::MessageRequest& m : messages.shown())
        EXPECT_EQ(m.text, "The ZIP code table zipcodes.db is missing from the program's folder!\rThe county lookups need it.");
    EXPECT_EQ(form->Frame51->activeTabName(), "CA");
    EXPECT_EQ(edit("Edicty")->text(), "");
    EXPECT_EQ(edit("edicity")->text(), "BEVERLY HILLS");
}

}  // namespace
