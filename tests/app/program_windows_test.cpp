// The program's windows as the program makes them: every secondary window belongs to
// the logging window, every caption bar offers the boxes and the caption buttons of
// its window's design, and the import window reaches the logging window's commands.
#include "app/program_windows.h"
#include "online/online_config.h"
#include "skin/skinned_form.h"
#include "startwindows/start_window.h"
#include "support/fake_desktop.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QUrl>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using skin::oxbOnTop;
using skin::oxbRollUp;
using skin::oxbStart;

class ProgramWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { folder.installDeliveredDatabase(); }
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
};

skin::ToxForm* skinOf(QWidget* w) { return w->findChild<skin::ToxForm*>(QString(), Qt::FindDirectChildrenOnly); }

TEST_F(ProgramWindowsTest, SecondaryWindowsBelongToTheLoggingWindow) {
    app::ProgramWindows p;
    p.form3.winId();
    p.form17.winId();
    for (QWidget* w : p.secondaryWindows()) {
        SCOPED_TRACE(w->metaObject()->className());
        QWidget* owner = w == &p.form22 ? static_cast<QWidget*>(&p.form17) : &p.form3;
        w->winId();  // made as when it is first shown
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), owner->windowHandle());
        // A window that is not a dialog is not kept with its owner by the window manager.
        EXPECT_EQ(w->windowType(), Qt::Dialog);
    }
    EXPECT_EQ(p.form1.windowHandle() ? p.form1.windowHandle()->transientParent() : nullptr, nullptr);
}

TEST_F(ProgramWindowsTest, CaptionBarsOfferTheBoxesOfTheirDesign) {
    app::ProgramWindows p;
    const struct Case {
        QWidget* window;
        bool systemMenu, minMax;
        skin::TCaptionButtons buttons;
    } cases[] = {
        {&p.form1, false, false, {}},                                // start window
        {&p.form6, false, false, {}},                                // User Information
        {&p.form7, true, false, oxbStart | oxbOnTop},                // state map
        {&p.form9, false, false, {}},                                // previous QSOs
        {&p.form10, false, false, {}},                               // About
        {&p.form3, true, true, oxbRollUp | oxbStart | oxbOnTop},     // logging window
        {&p.form16, true, false, {}},                                // independent cities
        {&p.form17, true, false, {}},                                // ADIF import
        {&p.form22, true, false, {}},                                // extract
        {&p.form23, false, false, {}},                               // ZIP search
        {&p.form25, false, false, {}},                               // Alaska list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->metaObject()->className());
        EXPECT_FALSE(c.window->windowIcon().isNull()) << "the caption shows the program's icon";
        skin::ToxForm* skin = skinOf(c.window);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->HasSystemMenu(), c.systemMenu);
        EXPECT_EQ(skin->MinMaxBoxes(), c.minMax);
        EXPECT_EQ(skin->Layout().closeButton.isEmpty(), !c.systemMenu);
        EXPECT_EQ(skin->CaptionButtons(), c.buttons);
        EXPECT_EQ(skin->OnTopButton()->Shown, bool(c.buttons & oxbOnTop));
        EXPECT_EQ(skin->RollUpButton()->Shown, bool(c.buttons & oxbRollUp));
        EXPECT_EQ(skin->StartButton()->Shown, bool(c.buttons & oxbStart));
        EXPECT_FALSE(skin->HelpButton()->Shown);
    }
}

// The import window, as the program wires it, gives "Update version" back to the
// logging window when it closes.
TEST_F(ProgramWindowsTest, ClosingTheImportWindowGivesUpdateVersionBack) {
    app::ProgramWindows p;
    p.form3.UpdateAvailable = true;
    p.form3.setCommandEnabled(QStringLiteral("Updateversion1"), false);
    p.form17.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.form17));
    p.form17.reject();
    EXPECT_FALSE(p.form17.isVisible());
    EXPECT_TRUE(p.form3.command(QStringLiteral("Updateversion1"))->isEnabled());
}

// Stands in for the user's browser: records the pages it is asked to open, and shows each
// in a window titled as the browser titles it.
class Browser : public QObject {
    Q_OBJECT
public:
    explicit Browser(testsupport::FakeDesktop& desktop) : desktop_(desktop) {
        for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~Browser() override {
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    Q_INVOKABLE void open(const QUrl& url) {
        opened << url.toString();
        desktop_.open("Alaska Judicial Districts and Boroughs - Web Browser");
    }
    QStringList opened;

private:
    static constexpr const char* kSchemes[] = {"file", "https"};
    testsupport::FakeDesktop& desktop_;
};

// Tessark Map opens the page installed in the program folder, whose window is placed
// beside the list and closed with it; an address set when building is opened as it is.
TEST_F(ProgramWindowsTest, AlaskaListOpensTheInstalledPageUnlessAnotherIsConfigured) {
    app::ProgramWindows p;
    testsupport::FakeDesktop desktop;
    Browser browser(desktop);
    core::TForm1::internetTest() = [] { return true; };
    const online::OnlineConfig saved = online::onlineConfig();
    online::OnlineConfig config = saved;
    config.alaskaReferencePage.clear();
    online::setOnlineConfig(config);
    auto* tessarkMap = p.form25.findChild<QPushButton*>("Button2");

    // Not installed: the desktop has nothing to open, and says so.
    p.form25.show();
    messages.answer(core::mrOk);
    tessarkMap->click();
    EXPECT_EQ(messages.last().text, "The desktop could not open\r" + QUrl::fromLocalFile(folder.file("AlaskaJudicial.html")).toString());
    EXPECT_TRUE(browser.opened.isEmpty());

    QFile page(folder.file("AlaskaJudicial.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    tessarkMap->click();
    ASSERT_EQ(browser.opened, QStringList{QUrl::fromLocalFile(folder.file("AlaskaJudicial.html")).toString()});
    EXPECT_TRUE(browser.opened.front().startsWith("file:///"));
    ASSERT_EQ(desktop.windows.size(), 1u);
    EXPECT_EQ(desktop.windows[0].frame, QRect(1366 - 1030 - 20, p.form25.y(), 1030, 730));
    p.form25.findChild<QPushButton*>("Button1")->click();
    EXPECT_FALSE(desktop.windows[0].open);

    config.alaskaReferencePage = "https://example.org/alaska-districts.html";
    online::setOnlineConfig(config);
    p.form25.show();
    tessarkMap->click();
    EXPECT_EQ(browser.opened.back(), "https://example.org/alaska-districts.html");

    online::setOnlineConfig(saved);
    core::TForm1::internetTest() = {};
}

// Under the program's style a drop-down list opens below its box, from its left edge.
TEST(ProgramStyle, DropDownListsOpenBelowTheirBox) {
    app::useProgramStyle();
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    auto* box = new QComboBox(&window);
    box->setGeometry(150, 40, 200, 24);
    for (const char* county : {"AK - FIRST SOUTHEASTERN", "AL - AUTAUGA", "NY - ALBANY", "TX - HARRIS"}) box->addItem(county);
    box->setCurrentIndex(2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QWidget* list = box->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const QPoint boxBottomLeft = box->mapToGlobal(QPoint(0, box->height() - 1));  // its last row
    EXPECT_EQ(list->geometry().left(), boxBottomLeft.x());
    EXPECT_GE(list->geometry().top(), boxBottomLeft.y());
    box->hidePopup();
}

}  // namespace

#include "program_windows_test.moc"
