// The Alaska list: its text, where it shows, and its reference-page button.
#include "adif/alaska_window.h"
#include "startwindows/start_window.h"
#include "support/fake_desktop.h"
#include "support/qt_print.h"
#include "support/scripted_messages.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class AlaskaWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        loggingWindow.setGeometry(100, 120, 600, 400);
        loggingWindow.show();
        form.openReferencePage = [this] {
            ++pagesOpened;
            desktop.open("Alaska Judicial Districts - Web Browser");
            return true;
        };
    }
    void TearDown() override { core::TForm1::internetTest() = {}; }
    QPlainTextEdit* memo() { return form.findChild<QPlainTextEdit*>("Memo1"); }
    QPushButton* button(const char* name) { return form.findChild<QPushButton*>(name); }

    QWidget loggingWindow;
    testsupport::FakeDesktop desktop;
    testsupport::ScriptedMessages messages;
    adif::TForm25 form{&loggingWindow};
    int pagesOpened = 0;
};

TEST_F(AlaskaWindowTest, ListsTheBoroughsOfEachDistrict) {
    EXPECT_EQ(form.windowTitle(), "Convert Alaska counties");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    const QStringList lines = memo()->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 38);
    EXPECT_EQ(lines[0], " ");
    EXPECT_EQ(lines[3], "      FIRST SOUTHEASTERN ");
    EXPECT_EQ(lines[7], " Prince of Wales-Outer Ketchikan");
    EXPECT_EQ(lines[18], "    THIRD SOUTHCENTRAL");
    EXPECT_EQ(lines[31], "      FOURTH CENTRAL ");
    EXPECT_EQ(lines[37], " Yukon-Koyukuk");
    EXPECT_EQ(button("Button2")->text(), "Tessark Map");
    EXPECT_EQ(button("Button1")->text(), "Close");
}

// The headings are placed with blanks, so the list needs a font whose blank is as wide as
// any letter: the named one where it is installed, the system's fixed-pitch one elsewhere.
TEST_F(AlaskaWindowTest, TheListIsInAFixedPitchFont) {
    const QFont font = memo()->font();
    const QFontMetrics metrics(font);
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << font.family().toStdString();
    EXPECT_EQ(metrics.horizontalAdvance(' '), metrics.horizontalAdvance('W')) << font.family().toStdString();
    EXPECT_EQ(font.pointSize(), 10);
    if (QFontDatabase::hasFamily("Lucida Console")) {
        EXPECT_EQ(font.family(), "Lucida Console");
    }
}

TEST_F(AlaskaWindowTest, ShowsBesideTheLoggingWindowFromTheTopOfTheList) {
    form.showBesideLoggingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.pos(), QPoint(loggingWindow.frameGeometry().right() + 1, loggingWindow.frameGeometry().top()));
    memo()->verticalScrollBar()->setValue(memo()->verticalScrollBar()->maximum());
    ASSERT_GT(memo()->verticalScrollBar()->value(), 0);
    button("Button1")->click();
    EXPECT_FALSE(form.isVisible());
    form.showBesideLoggingWindow();
    EXPECT_EQ(memo()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(memo()->textCursor().position(), 0);
}

// Beside a logging window near the screen's right edge, the list still opens on the screen.
TEST_F(AlaskaWindowTest, OpensOnTheScreenBesideALoggingWindowAtItsEdge) {
    const QRect available = loggingWindow.screen()->availableGeometry();
    loggingWindow.move(available.right() - loggingWindow.frameGeometry().width() - 10, available.top() + 50);
    form.showBesideLoggingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(available.contains(form.frameGeometry())) << form.frameGeometry().x() << "," << form.frameGeometry().y();
    EXPECT_EQ(form.frameGeometry().top(), loggingWindow.frameGeometry().top());
}

TEST_F(AlaskaWindowTest, OpensTheReferencePageOnlyWithAConnection) {
    form.show();
    core::TForm1::internetTest() = [] { return false; };
    messages.answer(core::mrOk);
    button("Button2")->click();
    EXPECT_EQ(messages.last().text, "Internet connection not found!");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    EXPECT_EQ(messages.last().window, &form);
    EXPECT_EQ(pagesOpened, 0);
    EXPECT_EQ(desktop.searches, 0);

    core::TForm1::internetTest() = [] { return true; };
    button("Button2")->click();
    EXPECT_EQ(pagesOpened, 1);
}

// The page's window goes to the screen's right, level with the list, and closes with
// it however the list closes; the user's other browser windows stay.
TEST_F(AlaskaWindowTest, ThePagesWindowIsPlacedBesideTheListAndClosedWithIt) {
    const std::size_t mail = desktop.open("Inbox - Mozilla Firefox");
    const std::size_t other = desktop.open("Start - Internet Explorer");
    core::TForm1::internetTest() = [] { return true; };
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Close" : "closed by the logging window");
        form.showBesideLoggingWindow();
        button("Button2")->click();
        const std::size_t page = desktop.windows.size() - 1;
        EXPECT_EQ(desktop.windows[page].frame, QRect(1366 - 1030 - 20, form.y(), 1030, 730));
        if (byButton) button("Button1")->click();
        else form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(desktop.windows[page].open);
        EXPECT_TRUE(desktop.windows[mail].open);
        EXPECT_TRUE(desktop.windows[other].open);
    }
}

// Where the desktop could not open the page, no window is looked for (the windows are
// listed once, before the page is asked for).
TEST_F(AlaskaWindowTest, NoSearchWhenThePageCouldNotBeOpened) {
    core::TForm1::internetTest() = [] { return true; };
    form.openReferencePage = [] { return false; };
    form.show();
    button("Button2")->click();
    EXPECT_EQ(desktop.searches, 1);
}

// Another program's window whose title holds the page's is neither placed nor closed,
// whether the page was opened or not; the page's window closes with the list only
// while it still shows the page.
TEST_F(AlaskaWindowTest, ClosingTheListClosesOnlyThePagesWindowItFound) {
    core::TForm1::internetTest() = [] { return true; };
    const std::size_t notes = desktop.open("notes about Alaska Judicial districts - Text Editor");
    const QRect notesFrame = desktop.windows[notes].frame;

    form.showBesideLoggingWindow();
    form.close();
    EXPECT_TRUE(desktop.windows[notes].open) << "the page was never opened";

    // What becomes of the page's window before the list closes, and whether it then closes.
    const struct {
        const char* what;
        std::function<void(std::size_t page)> meanwhile;
        bool pageCloses;
    } cases[] = {
        {"nothing", [](std::size_t) {}, true},
        {"it shows another page", [&](std::size_t page) { desktop.windows[page].title = "Weather - Web Browser"; }, false},
        {"the user closed it; another program's window took the title",
         [&](std::size_t page) {
             desktop.windows[page].open = false;
             desktop.open("Alaska Judicial Districts.txt - Text Editor");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.showBesideLoggingWindow();
        button("Button2")->click();
        const std::size_t page = desktop.windows.size() - 1;
        EXPECT_EQ(desktop.windows[page].frame, QRect(1366 - 1030 - 20, form.y(), 1030, 730));
        EXPECT_EQ(desktop.windows[notes].frame, notesFrame);
        c.meanwhile(page);
        const std::vector<bool> openBefore = [&] {
            std::vector<bool> open;
            for (const auto& w : desktop.windows) open.push_back(w.open);
            return open;
        }();
        form.close();
        for (std::size_t i = 0; i < desktop.windows.size(); ++i)
            EXPECT_EQ(desktop.windows[i].open, openBefore[i] && !(i == page && c.pageCloses)) << i;
        // Shown and closed again without the page: nothing more closes.
        form.showBesideLoggingWindow();
        desktop.open("Alaska Judicial Districts - Web Browser");
        form.close();
        EXPECT_TRUE(desktop.windows.back().open);
    }
}

}  // namespace
