// The picture push button: the rules of its face, its caption lines and kinds, and
// its hover, press, toggle-group, auto-repeat, menu, keyboard and animation behaviour.
#include "ani_bytes.h"

#include "skin/animated_icon.h"
#include "skin/colours.h"
#include "skin/gradient.h"
#include "skin/help.h"
#include "skin/picture.h"
#include "skin/picture_button.h"
#include "support/scripted_messages.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <climits>

#include <stdexcept>

using namespace skin;

namespace {

// Builds a single-colour RGB32 image, 8×8 unless a size is given. The repeat tests read pixel (0,
// 0) of these images to tell which picture is in place.
QImage solid(QColor colour, QSize size = {8, 8}) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// ---- rules of the face ----

TEST(ButtonFace, AutomaticStyleByVersion) {
    // With true, the tests expect 0 to give bsWin95 and 1 or 10 to give bsWin97. With false, the
    // result is bsWin31 whatever the number.
    EXPECT_EQ(ResolveAutoStyle(true, 0), bsWin95);   // 4.0, 5.0, 6.0
    EXPECT_EQ(ResolveAutoStyle(true, 1), bsWin97);   // 5.1, 6.1
    EXPECT_EQ(ResolveAutoStyle(true, 10), bsWin97);  // 4.10
    EXPECT_EQ(ResolveAutoStyle(false, 1), bsWin31);
}

TEST(ButtonFace, FrameBevelsByStyle) {
    using F = std::vector<FrameStep>;
    // Each expected frame is a list of steps given by colour letters. The third field marks a step
    // drawn as a plain line.
    const FrameStep K{'K', 'K'}, HS{'H', 'S'}, line{0, 0, true};
    struct Case {
        ToxBtnStyle style;
        bool pressed, toggled, isDefault, hovered, enabled;
        F expected;
    } cases[] = {
        {bsWin97, false, false, false, false, true, {}},
        {bsWin97, false, false, false, true, true, {HS}},
        {bsWin97, false, false, false, true, false, {}},
        {bsWin97, false, false, true, false, true, {K, HS}},
        {bsWin97, true, false, false, true, true, {{'S', 'H'}}},
        {bsWin95, true, false, true, false, true, {K, {'S', 'S'}}},
        {bsWin95, false, false, true, false, true, {K, {'H', 'K'}, {'L', 'S'}}},
        {bsWin31, true, false, true, false, true, {K, K, line, line}},
        {bsWin31, false, false, false, false, true, {K, HS, HS}},
        {bsInset, false, true, false, false, true, {{'S', 'H'}, K, line}},
        {bsOmbrel, false, false, true, false, true, {{'S', 'K'}, {'H', 'K'}}},
        {bsBorderless, true, false, true, true, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonFrame(c.style, c.pressed, c.toggled, c.isDefault, c.hovered, c.enabled), c.expected)
            << c.style << c.pressed << c.toggled << c.isDefault << c.hovered << c.enabled;
}

TEST(ButtonFace, CaptionEffectLayers) {
    // With fsNone no layers are drawn. A ridged caption draws an S copy down-right, an H copy
    // up-left, and the T layer last at {0, 0}.
    EXPECT_TRUE(CaptionLayers(fsNone, false).empty());
    EXPECT_EQ(CaptionLayers(fsRidged, false),
              (std::vector<TextLayer>{{{1, 1}, 'S'}, {{-1, -1}, 'H'}, {{0, 0}, 'T'}}));
    // Only the first layer is checked here: with fsShadow and true, that layer is offset by {4,
    // 4}.
    EXPECT_EQ(CaptionLayers(fsShadow, true).front(), (TextLayer{{4, 4}, 'S'}));
}

TEST(ButtonFace, GreyPictureAndPlacing) {
    QImage img = solid(QColor(30, 60, 90), {4, 4});
    img.setPixel(0, 3, qRgb(200, 0, 100));  // bottom-left: the transparent colour
    img.setPixel(1, 1, qRgb(100, 0, 200));  // the same grey, so also transparent
    // The grey results fit the channel mean: (30 + 60 + 90) / 3 = 60. Both (200, 0, 100) and (100,
    // 0, 200) have mean 100, so the pixel at (1, 1) has the same grey as the bottom-left pixel and
    // also turns transparent.
    const QImage grey = GrayPicture(img);
    EXPECT_EQ(grey.pixel(2, 2), qRgba(60, 60, 60, 255));
    EXPECT_EQ(qAlpha(grey.pixel(0, 3)), 0);
    EXPECT_EQ(qAlpha(grey.pixel(1, 1)), 0);

    // With offsets 0, 0 the picture is centred: (25 − 10) / 2 = 7 and (21 − 10) / 2 = 5. Other
    // offsets place it at those coordinates.
    EXPECT_EQ(PlacePicture({10, 10}, QRect(0, 0, 25, 21), 0, 0), QRect(7, 5, 10, 10));
    EXPECT_EQ(PlacePicture({10, 10}, QRect(0, 0, 25, 21), 3, 2), QRect(3, 2, 10, 10));
    // A positive position is used as it stands and 0 centres the picture. A negative position
    // counts from the far end: 25 − 10 − 5 = 10.
    EXPECT_EQ(PlaceAlong(25, 10, 1), 1);
    EXPECT_EQ(PlaceAlong(25, 10, 0), 7);
    EXPECT_EQ(PlaceAlong(25, 10, -5), 10);
}

TEST(Gradient, TableBandsAndRange) {
    // The default gradient runs from white toward black over 128 entries. At 127 the colour is 255
    // − int(255 / 128 × 127) = 255 − 253 = 2.
    TGradient g;
    EXPECT_EQ(g.Color(0), QColor(255, 255, 255));
    EXPECT_EQ(g.Color(64), QColor(128, 128, 128));  // 255 − int(255 / 128 × 64)
    EXPECT_EQ(g.Color(127), QColor(2, 2, 2));
    // Any index outside 0..127 throws out_of_range, including the most negative int.
    EXPECT_THROW(g.Color(128), std::out_of_range);
    EXPECT_THROW(g.Color(-1), std::out_of_range);
    EXPECT_THROW(g.Color(INT_MIN), std::out_of_range);
    // The message is checked separately, because EXPECT_THROW does not look at what().
    try {
        g.Color(200);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Index out of range");
    }
    g.SetLastColor(QColor(255, 0, 0));  // the table is rebuilt
    // With a red end colour, the red channel stays 255. Green and blue fall from 255 toward 0 as
    // before, so entry 64 gives 128.
    EXPECT_EQ(g.Color(64), QColor(255, 128, 128));

    // 256 pixels, 128 steps: band i starts at 2i and is 3 wide (the next band overlaps).
    QImage img(256, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter p(&img);
    g.FillHorizontal(p, QRect(0, 0, 256, 4), QRect(0, 0, 100, 4));
    p.end();
    // Pixels 10 and 11 both show band 5, because band 6 starts at 12 and overwrites the third
    // column of band 5.
    EXPECT_EQ(img.pixelColor(10, 0), g.Color(5));
    EXPECT_EQ(img.pixelColor(11, 0), g.Color(5));
    // Band 49 covers 98..100, but the clip rectangle ends at 99. Band 50 would start at 100, which
    // is also outside the clip.
    EXPECT_EQ(img.pixelColor(99, 0), g.Color(49));
    EXPECT_EQ(img.pixelColor(100, 0), QColor(Qt::blue));  // clipped
}

TEST(Frame3D, RingColoursAndCorners) {
    QImage img(6, 5, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The top and left rings take the first colour, and the bottom and right rings take the
    // second. The result is the rectangle shrunk by the width on every side.
    const QRect inner = Frame3D(p, img.rect(), Qt::red, Qt::blue, 1);
    p.end();
    EXPECT_EQ(inner, QRect(1, 1, 4, 3));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(4, 0), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(5, 0), QColor(Qt::blue));  // top-right corner
    EXPECT_EQ(img.pixelColor(0, 4), QColor(Qt::blue));  // bottom-left corner
    EXPECT_EQ(img.pixelColor(0, 3), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));

    QImage untouched(4, 4, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    QPainter q(&untouched);
    // A negative width draws nothing and returns the rectangle unchanged, which the white corner
    // pixel confirms.
    EXPECT_EQ(Frame3D(q, untouched.rect(), Qt::red, Qt::blue, -2), untouched.rect());
    q.end();
    EXPECT_EQ(untouched.pixelColor(0, 0), QColor(Qt::white));
}

// ---- caption lines and kinds ----

TEST(CaptionLines, ReadAndWrite) {
    ToxButton b;
    // Lines() sees the text as lines separated by "||". Each edit through it rewrites text().
    b.setText(QStringLiteral("Zip||Code"));
    EXPECT_EQ(b.Lines().Count(), 2);
    EXPECT_EQ(b.Lines().Strings(1), QStringLiteral("Code"));
    b.Lines().Add(QStringLiteral("Look"));
    EXPECT_EQ(b.text(), QStringLiteral("Zip||Code||Look"));
    b.Lines().Delete(0);
    b.Lines().Put(1, QStringLiteral("Find"));
    EXPECT_EQ(b.text(), QStringLiteral("Code||Find"));
    // An empty inserted line shows up as two adjacent separators.
    b.Lines().Insert(1, QString());
    EXPECT_EQ(b.text(), QStringLiteral("Code||||Find"));
    EXPECT_EQ(b.Lines().Count(), 3);
    b.Lines().Clear();
    EXPECT_EQ(b.Lines().Count(), 0);

    // Captions of any length survive editing.
    const QString longLine(300, QLatin1Char('x'));
    // Two 300-character lines check that Add, Strings and Put keep long captions whole.
    b.setText(longLine + QStringLiteral("||") + longLine);
    b.Lines().Add(QStringLiteral("y"));
    EXPECT_EQ(b.text(), longLine + QStringLiteral("||") + longLine + QStringLiteral("||y"));
    EXPECT_EQ(b.Lines().Strings(1), longLine);
    b.Lines().Put(0, QStringLiteral("z"));
    EXPECT_EQ(b.text(), QStringLiteral("z||") + longLine + QStringLiteral("||y"));
}

TEST(ButtonKind, PresetsAndFallingBackToCustom) {
    ToxButton b;
    // Choosing bkOK sets the caption, makes the button the default, and gives it modal result 1.
    b.SetKind(bkOK);
    EXPECT_EQ(b.Kind(), bkOK);
    EXPECT_TRUE(b.Default());
    EXPECT_EQ(b.text(), QStringLiteral("OK"));
    EXPECT_EQ(b.ModalResult(), 1);
    // Changing the caption makes the kind bkCustom. Writing "OK" back does not restore bkOK, and
    // the default flag set earlier remains.
    b.setText(QStringLiteral("Go"));
    EXPECT_EQ(b.Kind(), bkCustom);
    b.setText(QStringLiteral("OK"));
    EXPECT_EQ(b.Kind(), bkCustom);  // stays custom
    EXPECT_TRUE(b.Default());

    // bkNo makes the button the cancel button. Clearing that flag also turns the kind into
    // bkCustom.
    b.SetKind(bkNo);
    EXPECT_TRUE(b.Cancel());
    b.SetCancel(false);
    EXPECT_EQ(b.Kind(), bkCustom);
}

TEST(ButtonKind, ClickPassesTheModalResultAndCloseClosesTheWindow) {
    QDialog dialog;
    auto* ok = new ToxButton(&dialog);
    ok->SetKind(bkYes);
    QSignalSpy clicks(ok, &QAbstractButton::clicked);
    dialog.show();
    // Clicking a bkYes button in a dialog sets the dialog's result to the button's modal result,
    // 6, and still emits clicked once.
    ok->Click();
    EXPECT_EQ(dialog.result(), 6);
    EXPECT_EQ(clicks.count(), 1);

    QWidget window;
    auto* close = new ToxButton(&window);
    close->SetKind(bkClose);
    QSignalSpy closeClicks(close, &QAbstractButton::clicked);
    window.show();
    // A bkClose button hides its window and emits no clicked signal.
    close->Click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closeClicks.count(), 0);
}

TEST(ButtonKind, HelpShowsTheNearestHelpContext) {
    std::vector<int> shown;
    // The handler records each help context it is asked to show. It is reset at the end, because
    // the lambda refers to `shown`, which goes out of scope when the test returns.
    SetHelpHandler([&](int context, bool) { shown.push_back(context); });
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* help = new ToxButton(panel);
    help->SetKind(bkHelp);
    QSignalSpy clicks(help, &QAbstractButton::clicked);
    help->Click();  // no help context anywhere: an ordinary click
    EXPECT_EQ(clicks.count(), 1);
    // The context is set on the window, two levels above the button, and the click finds it there.
    // The help click then emits no clicked signal.
    SetHelpContext(&window, 12);
    help->Click();
    EXPECT_EQ(shown, std::vector<int>{12});
    EXPECT_EQ(clicks.count(), 1);
    SetHelpHandler({});
}

// ---- behaviour ----

class ButtonBehaviour : public ::testing::Test {
protected:
    QWidget parent;
    // The parent is sized and shown before any button exists, so buttons created later are visible
    // and can take mouse and keyboard input.
    void SetUp() override {
        parent.resize(300, 200);
        parent.show();
    }
    // Creates a button owned by the parent, sets its type through its painter, then places and
    // shows it.
    ToxButton* button(ToxButtonType type, QPoint at = {10, 10}, QSize size = {60, 30}) {
        auto* b = new ToxButton(&parent);
        b->Painter()->SetButtonType(type);
        b->setGeometry(QRect(at, size));
        b->show();
        return b;
    }
};

TEST_F(ButtonBehaviour, PressMoveOutAndBackIn) {
    ToxButton* b = button(oxbCommand);
    ToxCustomGraphicButton* p = b->Painter();
    QSignalSpy clicks(b, &QAbstractButton::clicked);

    // A press inside gives PressState 2 and starts tracking.
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(p->PressState(), 2);
    EXPECT_TRUE(p->Tracking());
    // Moving outside the 60-pixel width drops the state to 0 and clears MouseOver, but tracking
    // continues. Moving back in restores 2.
    p->MouseMove({80, 5});
    EXPECT_EQ(p->PressState(), 0);
    EXPECT_FALSE(p->MouseOver());
    p->MouseMove({20, 5});
    EXPECT_EQ(p->PressState(), 2);
    p->MouseMove({80, 5});
    // A release outside the button gives no click and ends tracking.
    QTest::mouseRelease(b, Qt::LeftButton, {}, {80, 5});
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(p->Tracking());

    QTest::mouseClick(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(p->PressState(), 0);
    // The hit area ends at the last row: a release just below the button is outside.
    EXPECT_TRUE(p->HitTest({5, 29}));
    EXPECT_FALSE(p->HitTest({5, 30}));

    // Hover: enter and leave fire their events once.
    QSignalSpy enters(b, &ToxCustomButton::OnMouseEnter), leaves(b, &ToxCustomButton::OnMouseLeave);
    // The second MouseEnter, made while the pointer is already over the button, emits nothing.
    p->MouseEnter();
    p->MouseEnter();
    p->MouseLeave();
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(leaves.count(), 1);
}

TEST_F(ButtonBehaviour, ToggleGroups) {
    ToxButton* a = button(oxbToggle, {0, 0});
    ToxButton* b = button(oxbToggle, {70, 0});
    ToxButton* other = button(oxbToggle, {140, 0});
    // a and b are left in the default group. Only other is moved to group 1, so clicking a or b
    // never releases other.
    other->Painter()->SetGroup(1);
    QSignalSpy aChanges(a, &ToxCustomButton::OnChange);

    other->Painter()->SetValue(true);
    // A down toggle shows PressState 3.
    QTest::mouseClick(a, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(a->Painter()->Value());
    EXPECT_EQ(a->Painter()->PressState(), 3);
    // Down and not allowed to go up: clicking it again changes nothing.
    QTest::mouseClick(a, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(a->Painter()->Value());
    EXPECT_EQ(a->Painter()->PressState(), 3);
    // Another toggle of group 0 releases it; the one of group 1 stays down.
    QTest::mouseClick(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(b->Painter()->Value());
    EXPECT_FALSE(a->Painter()->Value());
    EXPECT_EQ(a->Painter()->PressState(), 0);
    EXPECT_TRUE(other->Painter()->Value());
    // a changed twice: down on its first click, up when b was clicked. The ignored second click on
    // a added nothing.
    EXPECT_EQ(aChanges.count(), 2);

    // A command button cannot be down; a group that allows no selection can go up.
    ToxButton* command = button(oxbCommand, {0, 50});
    // SetValue on a command button is ignored.
    command->Painter()->SetValue(true);
    EXPECT_FALSE(command->Painter()->Value());
    // Once b's group allows no selection, clicking the down button b releases it.
    b->Painter()->SetGroupAllowNoSel(true);
    QTest::mouseClick(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(b->Painter()->Value());
}

TEST_F(ButtonBehaviour, AutoRepeatTicks) {
    ToxButton* b = button(oxbRepeat);
    ToxCustomGraphicButton* p = b->Painter();
    p->PictureUp()->SetBitmap(solid(Qt::red));
    p->PictureDown()->SetBitmap(solid(Qt::blue));
    QSignalSpy clicks(b, &QAbstractButton::clicked);

    // A tap shorter than the first delay gives no click.
    QTest::mouseClick(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(p->RepeatTimer(), nullptr);

    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    ASSERT_NE(p->RepeatTimer(), nullptr);
    // The first delay is 400 ms. After the first tick, the interval is 200 ms.
    EXPECT_EQ(p->RepeatTimer()->interval(), 400);
    EXPECT_TRUE(p->RepeatTimer()->isActive());
    const QRgb up = p->PictureUp()->Image().pixel(0, 0);
    std::vector<QRgb> upAtClick;
    // The ticks are driven by hand, so the test does not depend on time. Each tick clicks and
    // exchanges the up and down pictures, so the up picture shows blue, red, blue in turn.
    for (int tick = 0; tick < 3; ++tick) {
        p->RepeatTimerTick();
        upAtClick.push_back(p->PictureUp()->Image().pixel(0, 0));
    }
    EXPECT_EQ(p->RepeatTimer()->interval(), 200);
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(upAtClick, (std::vector<QRgb>{qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)}));
    // Outside the button the ticks do not click.
    p->MouseMove({200, 5});
    p->RepeatTimerTick();
    EXPECT_EQ(clicks.count(), 3);
    // The release gives no extra click and destroys the timer. It also puts the original up
    // picture back even after an odd number of exchanges.
    QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(p->RepeatTimer(), nullptr);
    EXPECT_EQ(p->PictureUp()->Image().pixel(0, 0), up);
}

TEST_F(ButtonBehaviour, AutoRepeatExchangesEachButtonsOwnPictures) {
    auto pictured = [this](QPoint at) {
        ToxButton* b = button(oxbRepeat, at);
        b->Painter()->PictureUp()->SetBitmap(solid(Qt::red));
        b->Painter()->PictureDown()->SetBitmap(solid(Qt::blue));
        return b;
    };
    // The first button's repeat ends without a release (the button goes away pressed,
    // its pictures exchanged): the second one's release must still put its own back.
    ToxButton* first = pictured({0, 0});
    QTest::mousePress(first, Qt::LeftButton, {}, {5, 5});
    first->Painter()->RepeatTimerTick();
    // The first button is deleted mid-repeat, with its pictures exchanged.
    delete first;
    ToxButton* second = pictured({0, 50});
    ToxCustomGraphicButton* p = second->Painter();
    QTest::mousePress(second, Qt::LeftButton, {}, {5, 5});
    p->RepeatTimerTick();
    // After one tick, the second button's up picture is its own blue down picture. The release
    // must restore red to up and blue to down on this button.
    EXPECT_EQ(p->PictureUp()->Image().pixel(0, 0), qRgb(0, 0, 255));
    QTest::mouseRelease(second, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(p->PictureUp()->Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(p->PictureDown()->Image().pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(ButtonBehaviour, AFailingRepeatedClickStopsTheRepeatAndIsShown) {
    testsupport::ScriptedMessages messages;
    ToxButton* b = button(oxbRepeat);
    ToxCustomGraphicButton* p = b->Painter();
    p->PictureUp()->SetBitmap(solid(Qt::red));
    p->PictureDown()->SetBitmap(solid(Qt::blue));
    int clicks = 0;
    QObject::connect(b, &QAbstractButton::clicked, b, [&] {
        if (++clicks == 2) throw std::runtime_error("The disk is full");
    });
    // The scripted message box answers OK to whatever is shown.
    messages.answer(core::mrOk);
    // This test runs on the real timer rather than manual ticks. The second click throws, and the
    // exception must be turned into one error message.
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    // Through Qt's own timer: the exception must not reach the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.shown().empty(); }, 3000));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().text, "The disk is full");
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_EQ(clicks, 2);
    // After the failure the repeat is fully stopped: there is no timer, tracking and the press
    // state are cleared, and the pictures are back in place.
    EXPECT_EQ(p->RepeatTimer(), nullptr);
    EXPECT_FALSE(p->Tracking());
    EXPECT_EQ(p->PressState(), 0);
    EXPECT_EQ(p->PictureUp()->Image().pixel(0, 0), qRgb(255, 0, 0)) << "the pictures are back in place";
    // The test waits beyond one 400 ms delay before releasing, to show that no further ticks
    // arrive.
    QTest::qWait(500);
    QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(clicks, 2) << "no click after the failure, nor on the release";
}

TEST_F(ButtonBehaviour, AutoRepeatOnTheClock) {
    ToxButton* b = button(oxbRepeat);
    QSignalSpy clicks(b, &QAbstractButton::clicked);
    QTest::mousePress(b, Qt::LeftButton, {}, {5, 5});
    QTest::qWait(900);  // clicks at about 400, 600 and 800 ms
    QTest::mouseRelease(b, Qt::LeftButton, {}, {5, 5});
    // The bounds of 2 to 4 allow for timer jitter around the expected clicks.
    EXPECT_GE(clicks.count(), 2);
    EXPECT_LE(clicks.count(), 4);
}

TEST_F(ButtonBehaviour, ComboArrowDropsTheMenu) {
    ToxButton* b = button(oxbCombo);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    b->SetPopupMenu(&menu);
    QSignalSpy clicks(b, &QAbstractButton::clicked);
    int shown = 0;
    int pressStateWhileShown = -1;
    // The zero-delay timer fires while the menu is open. mousePress returns only after the menu
    // closes, so `shown` is already 1 on the next line. While open, it records the press state and
    // closes the menu.
    auto closeSoon = [&] {
        QTimer::singleShot(0, [&] {
            if (menu.isVisible()) ++shown;
            pressStateWhileShown = b->Painter()->PressState();
            menu.close();
        });
    };
    closeSoon();
    QTest::mousePress(b, Qt::LeftButton, {}, {55, 5});  // width 60: beyond 46
    EXPECT_EQ(shown, 1);
    // While the menu is open the state is 4, and it returns to 0 once the menu closes.
    EXPECT_EQ(pressStateWhileShown, 4);
    EXPECT_EQ(b->Painter()->PressState(), 0);
    // The press that opened the menu produces no click on release.
    QTest::mouseRelease(b, Qt::LeftButton, {}, {55, 5});
    EXPECT_EQ(clicks.count(), 0);

    // A click on the left part of the combo is an ordinary click and opens no menu.
    QTest::mouseClick(b, Qt::LeftButton, {}, {20, 5});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(shown, 1);
}

TEST_F(ButtonBehaviour, SpaceEnterEscapeAndAccelerator) {
    auto* edit = new QLineEdit(&parent);
    edit->setGeometry(0, 100, 100, 20);
    edit->show();
    ToxButton* toggle = button(oxbToggle, {0, 0});
    ToxButton* ok = button(oxbCommand, {70, 0});
    ToxButton* cancel = button(oxbCommand, {140, 0});
    ok->SetDefault(true);
    cancel->SetCancel(true);
    QSignalSpy okClicks(ok, &QAbstractButton::clicked), cancelClicks(cancel, &QAbstractButton::clicked);
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));

    toggle->setFocus();
    // Space press only shows the button pressed (state 2). The value toggles on release.
    QTest::keyPress(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->Painter()->Value());
    EXPECT_EQ(toggle->Painter()->PressState(), 2);
    QTest::keyRelease(toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle->Painter()->Value());
    // Focused, the toggle is the button Enter presses; the default button is not.
    EXPECT_TRUE(toggle->Painter()->Default());
    EXPECT_FALSE(ok->Painter()->Default());

    // With focus on a line edit, the default role returns to ok.
    edit->setFocus();
    EXPECT_TRUE(ok->Painter()->Default());
    // Ctrl+Return does not press the default button. Plain Return does, and Escape presses the
    // cancel button.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(okClicks.count(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okClicks.count(), 1);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancelClicks.count(), 1);

    // The accelerator letter (Alt and the letter after "&").
    cancel->setText(QStringLiteral("&Quit"));
    // Alt+Q is sent to the parent window, not to the button, and still clicks the button whose
    // caption has "&Q".
    QTest::keyClick(&parent, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(cancelClicks.count(), 2);
}

TEST_F(ButtonBehaviour, GrayedPictureUntilHovered) {
    ToxButton* b = button(oxbCommand, {0, 0}, {40, 40});
    ToxCustomGraphicButton* p = b->Painter();
    QImage pic = solid(QColor(200, 40, 20), {10, 10});
    pic.setPixel(0, 9, qRgb(0, 255, 0));  // transparent colour
    p->PictureUp()->SetBitmap(pic);
    p->SetPictureX(0);
    p->SetPictureY(0);
    p->SetGrayed(true);
    // If PictureRect is null, the centre falls back to the middle of the 40×40 button.
    const QPoint centre = p->PictureRect().isNull() ? QPoint(20, 20) : p->PictureRect().center();
    auto at = [&](QPoint pt) { return b->grab().toImage().pixel(pt); };
    // The greyed colour fits a truncated channel mean: (200 + 40 + 20) / 3 = 86. Hovering shows
    // the picture in its own colour.
    EXPECT_EQ(at(centre), qRgb(86, 86, 86));
    p->MouseEnter();
    EXPECT_EQ(at(centre), qRgb(200, 40, 20));
    // The transparent colour shows the face, not green.
    EXPECT_NE(at(p->PictureRect().bottomLeft()), qRgb(0, 255, 0));
}

TEST_F(ButtonBehaviour, FlatStyleFrameOnlyWhenHovered) {
    ToxButton* b = button(oxbCommand, {0, 0}, {30, 20});
    ToxCustomGraphicButton* p = b->Painter();
    p->SetStyle(bsWin97);
    const QRgb face = b->palette().color(QPalette::Window).rgb();
    // A bsWin97 button that is not hovered paints plain face colour at its corner, and the first
    // paint fills cache slot 0.
    EXPECT_EQ(b->grab().toImage().pixel(0, 0), face);
    EXPECT_TRUE(p->CacheSlotValid(0));
    p->MouseEnter();
    const QImage hovered = b->grab().toImage();
    // When hovered, the top-left pixel takes the highlight colour and the bottom-right pixel (29,
    // 19) takes the shadow colour.
    EXPECT_EQ(hovered.pixel(0, 0), p->Bevels().highlight.rgb());
    EXPECT_EQ(hovered.pixel(29, 19), p->Bevels().shadow.rgb());
    // A property change empties the face cache.
    p->SetShadowColor(Qt::black);
    EXPECT_FALSE(p->CacheSlotValid(0));
}

TEST_F(ButtonBehaviour, DisabledPictureIsEmbossed) {
    ToxButton* b = button(oxbCommand, {0, 0}, {40, 40});
    ToxCustomGraphicButton* p = b->Painter();
    QImage pic = solid(QColor(200, 40, 20), {10, 10});
    pic.setPixel(0, 9, qRgb(0, 255, 0));
    p->PictureUp()->SetBitmap(pic);
    p->SetPictureX(0);
    p->SetPictureY(0);
    b->setEnabled(false);
    const QImage face = b->grab().toImage();
    const QPoint c = p->PictureRect().center();
    // A disabled picture's centre shows only face colour. The highlight appears one pixel
    // down-right of the picture's bottom-right corner.
    EXPECT_EQ(face.pixel(c), b->palette().color(QPalette::Window).rgb());
    EXPECT_EQ(face.pixel(p->PictureRect().bottomRight() + QPoint(1, 1)), p->Bevels().highlight.rgb());
}

TEST_F(ButtonBehaviour, ClearBackgroundShowsTheParent) {
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 120, 30));
    parent.setPalette(pal);
    ToxButton* b = button(oxbCommand, {20, 20}, {40, 40});
    b->Painter()->SetStyle(bsBorderless);
    b->Painter()->Background()->SetStyle(oxbClear);
    const QImage shot = parent.grab().toImage();
    // With a clear background and no border, the parent's green shows through at a point inside
    // the button.
    EXPECT_EQ(shot.pixel(22, 22), qRgb(10, 120, 30));
    EXPECT_TRUE(b->CanFocus());
    // A real Tab from the edit before it brings the focus to the button.
    auto* edit = new QLineEdit(&parent);
    edit->setGeometry(100, 20, 80, 24);
    edit->show();
    // The tab order is set explicitly so that one Tab from the edit should land on the button.
    QWidget::setTabOrder(edit, b);
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), b);
}

TEST_F(ButtonBehaviour, AnimatedOverPicturePlaysOnceAndStops) {
    skintest::AniParts parts;
    // The animated icon has three one-colour frames with a default rate of 0, does not loop, and
    // starts at frame 2.
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) parts.frames << skintest::iconFile16(c);
    parts.defaultRate = 0;
    auto* icon = new ToxAnimatedIcon;
    ASSERT_TRUE(icon->LoadFromData(skintest::aniFile(parts)));
    icon->SetLoop(false);
    icon->SetCurrentFrame(2);

    ToxButton* b = button(oxbCommand, {0, 0}, {40, 40});
    ToxCustomGraphicButton* p = b->Painter();
    p->PictureUp()->SetBitmap(solid(Qt::gray));
    p->PictureOver()->SetGraphic(icon);
    p->SetAnimate(true);
    EXPECT_EQ(p->AnimationState(), 0);  // the up picture is a plain bitmap

    p->MouseEnter();
    // Hovering starts the over picture from frame 0, with state 2 and a 20 ms timer.
    EXPECT_EQ(p->AnimationState(), 2);
    EXPECT_EQ(icon->GetCurrentFrame(), 0);  // played from its first frame
    ASSERT_NE(p->AnimationTimer(), nullptr);
    EXPECT_EQ(p->AnimationTimer()->interval(), 20);
    EXPECT_TRUE(p->AnimationTimer()->isActive());
    // At most 10 ticks are driven, so an animation that never stops fails the test instead of
    // hanging it. A run that plays once ends on frame 2 with the timer stopped.
    for (int tick = 0; tick < 10 && p->AnimationState() != 0; ++tick) p->ButtonAnimationTick();
    EXPECT_EQ(p->AnimationState(), 0);
    EXPECT_EQ(icon->GetCurrentFrame(), 2);
    EXPECT_FALSE(p->AnimationTimer()->isActive());

    // Leaving and entering again replays the animation from frame 0.
    p->MouseLeave();
    p->MouseEnter();
    EXPECT_EQ(icon->GetCurrentFrame(), 0);
    EXPECT_EQ(p->AnimationState(), 2);
}

}  // namespace
