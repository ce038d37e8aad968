// Text pasted or dropped into an entry field: every way in obeys the field's rules,
// while the text the program sets stays whole.
#include "widgets/paste_rules.h"
#include "desktop/platform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Accepts digits, ASCII letters and '/'. Lowercase passes this test; the uppercase results below
// come from the rules' second field being true.
bool callChar(QChar c) { return c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'/'; }

TEST(PasteRules, TakeWhatTypingWouldTake) {
    // Each row gives the rules, the pasted text, the room left in the field, the text expected
    // back and whether a refusal is expected. The first row drops the hyphen, uppercases, and
    // stops at 12 characters: "K1ABCDEFGHIJ". The second stops at room 3 without counting as
    // refused, and the third drops a trailing CR LF silently.
    const core::FieldRules call{callChar, true, 12};
    const struct {
        core::FieldRules rules;
        const char* text;
        int room;
        const char* taken;
        bool refused;
    } cases[] = {
        {call, "k1abc-defghijklmnop", 12, "K1ABCDEFGHIJ", true},
        {call, "w1aw/p", 3, "W1A", false},
        {call, "w1aw\r\n", 12, "W1AW", false},  // the line end of a copied line
        {{{}, true, 20}, "san jos\xc3\xa9\tca", 20, "SAN JOS\xc3\x89" "CA", false},
        {{{}, false, 0}, "Troy", -1, "Troy", false},
        {{{}, false, 0}, "Jo\xf0\x9f\x98\x9c\xe2\x80\xae\x7f", -1, "Jo\xf0\x9f\x98\x9c", true},  // emoji kept, RLO and DEL not
        {call, "w1\xf0\x9f\x98\x9c" "aw", 12, "W1AW", true},
        {{[](QChar c) { return c >= u'1' && c <= u'9'; }, false, 3}, "5 0 9", 3, "59", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The flag starts opposite to the expected value, so the check fails if takenText never
        // writes it.
        bool refused = !c.refused;
        EXPECT_EQ(core::takenText(QString::fromUtf8(c.text), c.rules, c.room, &refused), QString::fromUtf8(c.taken));
        EXPECT_EQ(refused, c.refused);
    }
}

// Each test starts with an edit holding call-sign rules limited to 12, a beep counter, and the
// clipboard holding the first table row's text.
class PasteRulesEdit : public ::testing::Test {
protected:
    void SetUp() override {
        core::setBeepHandler([this] { ++beeps; });
        new core::PasteRules(&edit, {callChar, true, 12});
        edit.show();
        edit.activateWindow();
        // The window must be active before key clicks and the context menu reach the edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        QApplication::clipboard()->setText(QStringLiteral("k1abc-defghijklmnop"));
    }
    // The handler captures this; clearing it keeps later beeps from calling into a destroyed
    // fixture.
    void TearDown() override { core::setBeepHandler({}); }
    QLineEdit edit;
    int beeps = 0;
};

TEST_F(PasteRulesEdit, EveryWayInTakesTheTextAsTyped) {
    const std::pair<const char*, std::function<void(QLineEdit&)>> ways[] = {
        {"Ctrl+V", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"context menu",
         [](QLineEdit& e) {
             QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(5, 5), e.mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(&e, &menuAsked);
             // After the event returns, the menu is looked up as the active popup.
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* paste = nullptr;
             for (QAction* a : menu->actions())
                 if (a->text().startsWith(QLineEdit::tr("&Paste"))) paste = a;
             ASSERT_NE(paste, nullptr);
             paste->trigger();
             menu->close();
         }},
        {"drop",
         [](QLineEdit& e) {
             QMimeData data;
             data.setText(QApplication::clipboard()->text());
             const QPointF at(e.width() - 2, 5);
             // The enter event comes before the drop, in the order a real drag sends them.
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&e, &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&e, &drop);
         }},
    };
    for (const auto& [name, paste] : ways) {
        SCOPED_TRACE(name);
        edit.clear();
        beeps = 0;
        paste(edit);
        EXPECT_EQ(edit.text(), "K1ABCDEFGHIJ");
        EXPECT_EQ(beeps, 1) << "the hyphen is refused";
    }
}

// With "W1AW/" and its "/" selected, the room is 12 - 5 + 1 = 8. The uppercased paste
// "/MOBILE/PORTABLE" is cut to its first 8 characters "/MOBILE/", giving the 12-character
// "W1AW/MOBILE/".
TEST_F(PasteRulesEdit, PasteFillsTheRoomTheLimitLeaves) {
    edit.setText(QStringLiteral("W1AW/"));
    edit.setSelection(4, 1);  // the "/" is replaced
    QApplication::clipboard()->setText(QStringLiteral("/mobile/portable"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "W1AW/MOBILE/");

    // Text the program sets stays whole; a paste into a field already full adds nothing.
    edit.setText(QStringLiteral("W7AAC/MOBILE/PORTABLE"));
    // The set text is 21 characters, past the limit of 12. With the cursor at its end and nothing
    // selected, a paste finds no room and adds nothing.
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "W7AAC/MOBILE/PORTABLE");

    // A read-only edit takes no paste at all.
    edit.setReadOnly(true);
    edit.clear();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "");
}

}  // namespace
