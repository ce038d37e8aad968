// The county lookups from the logging window: the answer lands in the county field
// and the grid narrows to that county.
#include "../online/fixture_pages.h"
#include "../online/loopback_server.h"
#include "../online/online_fixture.h"

#include "countydb/data_module.h"
#include "countydb/startup.h"
#include "startwindows/start_window.h"
#include "logbook/logging_window.h"
#include "logbook/state_tabs.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

class LookupTest : public onlinetest::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        {
            // The braces end the fixture builder's life before the data module and the window are
            // created on the same county.db. The counts given to was, 2 for CA and 1 for AK, equal
            // the number of counties each state gets just above.
            testsupport::FixtureDb f(folder.file("county.db"));
            f.info({{"CALL", "I2ABC"}})
                .county("CA", "SANTA CLARA", {{"state", "CALIFORNIA"}})
                .county("CA", "SANTA CRUZ", {{"state", "CALIFORNIA"}})
                .county("AK", "FIRST SOUTHEASTERN", {{"state", "ALASKA"}})
                .was("CA", "CALIFORNIA", 2)
                .was("AK", "ALASKA", 1);
        }
        // Only the TN parameter decides the answer: SAN JOSE and JUNEAU get a city page, and any
        // other city gets the not-found page. The Juneau page names a borough that is not in the
        // database, yet the Alaska test expects the district FIRST SOUTHEASTERN.
        server.on("/zip-ac.php", [](const httplib::Request& req, httplib::Response& res) {
            const std::string city = req.get_param_value("TN");
            if (city == "SAN JOSE") res.set_content(onlinetest::cityAnswerPage("San Jose", "Santa Clara County, CA"), "text/html");
            else if (city == "JUNEAU") res.set_content(onlinetest::cityAnswerPage("Juneau", "Juneau City and Borough, AK"), "text/html");
            else res.set_content(onlinetest::kNotFoundPage, "text/html");
        });
        // The county lookup is pointed at the loopback server, so every lookup in these tests
        // reaches the handler above.
        configure([&](online::OnlineConfig& c) { c.countyLookupSite = server.base(); });
        // The window is told the internet is reachable; TearDown puts back an empty function so
        // later tests do not inherit this answer.
        core::TForm1::internetTest() = [] { return true; };
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
        form = std::make_unique<logbook::TForm3>();
        form->show();
        // A failed assertion here ends SetUp, and the test body is then skipped.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Claimcounty1Click runs only once the window is active.
        form->Claimcounty1Click();
    }
    void TearDown() override {
        // The window goes first, while the data module and the server still exist and before the
        // base fixture tears down.
        form.reset();
        core::TForm1::internetTest() = {};
        OnlineFixture::TearDown();
    }
    // The tab name is turned into a button index by tabIndexOf. The answer arrives later, so
    // callers must wait for the county field.
    void lookUp(const char* tab, const char* city) {
        form->Frame51->tabs()->button(logbook::tabIndexOf(tab))->click();
        form->findChild<QLineEdit*>("edicity")->setText(city);
        form->findChild<QAbstractButton*>("BuCtyname")->click();
    }

    onlinetest::LoopbackServer server;
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<core::TDm> dm;
    std::unique_ptr<logbook::TForm3> form;
};

TEST_F(LookupTest, CityAnswerFillsTheCountyAndNarrowsTheGrid) {
    lookUp("CA", "SAN JOSE");
    auto* county = form->findChild<QLineEdit*>("Edicty");
    // (QTRY_ macros report to QtTest, not here: a wait that runs out must fail this test.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return county->text() == "SANTA CLARA"; }, 5000)) << county->text().toStdString();
    // Of the two California counties, only the one named in the answer stays in the grid.
    EXPECT_EQ(dm->Qcty.recordCount(), 1);
    EXPECT_EQ(dm->Qcty.text("county"), "SANTA CLARA");
    // Only the first request is checked: m=2, the city with its space encoded as %20, and ST set
    // to the code of the chosen tab.
    EXPECT_EQ(server.requestsFor("/zip-ac.php").at(0).target, "/zip-ac.php?m=2&TN=SAN%20JOSE&ST=CA");
}

TEST_F(LookupTest, AlaskaAnswerBecomesItsDistrict) {
    lookUp("AK", "JUNEAU");
    auto* county = form->findChild<QLineEdit*>("Edicty");
    ASSERT_TRUE(QTest::qWaitFor([&] { return county->text() == "FIRST SOUTHEASTERN"; }, 5000)) << county->text().toStdString();
    // The grid narrows to the single Alaska district.
    EXPECT_EQ(dm->Qcty.recordCount(), 1);
}

}  // namespace
