// The Alaska list: its text, where it shows, and its reference-page button.
#include "adif/alaska_window.h"
#include "core/start_window.h"
#include "logbook/fake_logging_link.h"
#include "support/scripted_messages.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AlaskaWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        link.window.setGeometry(100, 120, 600, 400);
        link.window.show();
        form.openReferencePage = [this] { ++pagesOpened; };
    }
    void TearDown() override { core::TForm1::internetTest() = {}; }
    QPlainTextEdit* memo() { return form.findChild<QPlainTextEdit*>("Memo1"); }
    QPushButton* button(const char* name) { return form.findChild<QPushButton*>(name); }

    logbooktest::FakeLoggingLink link;
    testsupport::ScriptedMessages messages;
    adif::TForm25 form;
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

TEST_F(AlaskaWindowTest, ShowsBesideTheLoggingWindowFromTheTopOfTheList) {
    form.showBesideLoggingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.pos(), QPoint(link.window.frameGeometry().right() + 1, link.window.frameGeometry().top()));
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
    const QRect available = link.window.screen()->availableGeometry();
    link.window.move(available.right() - link.window.frameGeometry().width() - 10, available.top() + 50);
    form.showBesideLoggingWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(available.contains(form.frameGeometry())) << form.frameGeometry().x() << "," << form.frameGeometry().y();
    EXPECT_EQ(form.frameGeometry().top(), link.window.frameGeometry().top());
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

    core::TForm1::internetTest() = [] { return true; };
    button("Button2")->click();
    EXPECT_EQ(pagesOpened, 1);
}

}  // namespace
