// The skinned form on a real window: adopting it, the caption buttons and their
// actions, the system menu, dragging and resizing with the mouse, minimize actions,
// hints, help, and the event hook underneath.
#include "skin/colours.h"
#include "skin/help.h"
#include "skin/picture.h"
#include "skin/skinned_form.h"
#include "skin/subclass.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace skin;

namespace {

// A window with a line edit and a label at the top of a layout, and free space below.
struct Window : QWidget {
    QLineEdit* edit;
    QLabel* label;
    // The stretch below the two widgets leaves empty client area, which the drag and resize tests
    // use as their free points.
    Window() {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        label = new QLabel(QStringLiteral("County"), this);
        layout->addWidget(edit);
        layout->addWidget(label);
        layout->addStretch();
        // This 320 by 240 is the client size that the form is expected to keep once it adds its
        // frame and caption.
        resize(320, 240);
        setWindowTitle(QStringLiteral("Vozaza Rozazar"));
    }
};

// Each test gets a fresh Window. The form adopts it before it is first shown, and the fixture
// waits until the window is exposed, so the geometry and mouse handling are those of a real
// on-screen window.
class SkinnedForm : public ::testing::Test {
protected:
    Window window;
    ToxForm* form = nullptr;
    void SetUp() override {
        // The form is created before show(), so the window first appears already frameless and
        // enlarged.
        form = new ToxForm(&window);
        window.move(100, 100);
        window.show();
        // An ASSERT in SetUp stops the test if the window never appears, instead of running on
        // unmapped geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Sends a mouse event at a window point, with its global position.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        // This gives the button state during the event. A release holds nothing, a move holds the
        // left button as in a drag, and a press holds the button pressed. For drag() this gives
        // press (Left, holding Left), move (NoButton, holding Left), release (Left, holding
        // nothing).
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove       ? Qt::MouseButtons(Qt::LeftButton)
                                                                        : Qt::MouseButtons(button);
        // A move changes no button, so its button is NoButton. The global position is mapped from
        // window coordinates so that the form can work in screen coordinates while the window
        // itself moves.
        QMouseEvent e(type, at, window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held, {});
        // sendEvent delivers synchronously, so the form's state can be checked on the next line.
        QApplication::sendEvent(&window, &e);
    }
    // There is only one move between press and release, so the window must follow the whole offset
    // in a single step.
    void drag(QPoint from, QPoint by) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, from + by);
        mouse(QEvent::MouseButtonRelease, from + by);
    }
    // This polls for up to 2000 ms while processing events, because the window system may apply a
    // move or resize asynchronously.
    static bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 2000); }
};

// The constructor rejects both a child widget and a null owner with std::invalid_argument. The
// message is compared exactly.
TEST(SkinnedFormOwner, MustBeATopLevelWindow) {
    QWidget top;
    auto* child = new QWidget(&top);
    try {
        ToxForm form(child);
        FAIL() << "a child window was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "A Form MUST be the owner");
    }
    EXPECT_THROW(ToxForm(nullptr), std::invalid_argument);
}

// Skinned, the window grows by two frame widths across and by two frame heights plus the caption
// down. With frameWidth 4, frameHeight 4 and captionHeight 20, for example, it would become 328 by
// 268, and the contents would start at (4, 24).
TEST_F(SkinnedForm, KeepsTheClientAreaAndGivesTheFrameBack) {
    const CaptionMetrics& m = form->Metrics();
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(320 + 2 * m.frameWidth, 240 + 2 * m.frameHeight + m.captionHeight));
    EXPECT_EQ(window.contentsRect(), QRect(m.frameWidth, m.frameHeight + m.captionHeight, 320, 240));
    EXPECT_GE(window.edit->y(), m.frameHeight + m.captionHeight);
    EXPECT_EQ(form->BorderStyle(), bsSizeable);

    // Disabling gives the native frame back and shrinks the window to its client size without
    // hiding it. Enabling again must restore the same 320 by 240 client.
    form->SetEnabled(false);
    EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(320, 240));
    EXPECT_TRUE(window.isVisible());
    form->SetEnabled(true);
    EXPECT_EQ(window.contentsRect().size(), QSize(320, 240));
}

// The widget has a fixed size and no layout, so nothing re-places its children. The form is
// expected to shift them itself: the label at (10, 10) moves by (frameWidth, frameHeight +
// captionHeight). The fixed size also keeps minimum equal to maximum after the frame is added.
TEST_F(SkinnedForm, WindowsWithoutLayoutKeepTheirChildrenInTheClient) {
    QWidget plain;
    plain.setFixedSize(200, 100);
    auto* child = new QLabel(QStringLiteral("x"), &plain);
    child->move(10, 10);
    ToxForm skin(&plain);
    const CaptionMetrics& m = skin.Metrics();
    EXPECT_EQ(skin.BorderStyle(), bsSingle);
    EXPECT_EQ(plain.size(), QSize(200 + 2 * m.frameWidth, 100 + 2 * m.frameHeight + m.captionHeight));
    EXPECT_EQ(plain.minimumSize(), plain.maximumSize());
    EXPECT_EQ(child->pos(), QPoint(10 + m.frameWidth, 10 + m.frameHeight + m.captionHeight));
}

// The caption offers the boxes that the window's flags give it, and nothing else.
TEST(SkinnedFormBoxes, FollowTheWindowFlags) {
    using F = Qt::WindowFlags;
    // Each case gives the flags and whether the system menu and the min/max boxes are expected.
    const struct Case {
        const char* name;
        F flags;
        bool systemMenu, minMax;
    } cases[] = {
        {"plain window", F(Qt::Window), true, true},
        {"dialog", F(Qt::Dialog), true, false},
        {"fixed dialog", Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint, true, false},
        {"no boxes", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint, false, false},
        {"dialog without boxes", Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, false, false},
        {"system menu only", Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget w(nullptr, c.flags);
        w.resize(300, 200);
        // The widget is never shown, so the boxes depend only on the flags read at adoption.
        ToxForm skin(&w);
        EXPECT_EQ(skin.HasSystemMenu(), c.systemMenu);
        EXPECT_EQ(skin.MinMaxBoxes(), c.minMax);
        const CaptionLayout l = skin.Layout();
        // The close box is drawn exactly when there is a system menu, and the minimize and
        // maximize boxes always go together.
        EXPECT_EQ(l.closeButton.isEmpty(), !c.systemMenu);
        EXPECT_EQ(l.minButton.isEmpty(), !c.minMax);
        EXPECT_EQ(l.maxButton.isEmpty(), !c.minMax);
        // The icon opens the system menu only where there is one.
        const QRect icon = l.IconRect();
        if (!icon.isEmpty()) {
            EXPECT_EQ(skin.HitTest(icon.center()) == HTSYSMENU, c.systemMenu);
        }
    }
}

// On a QMainWindow the menu bar must start at the client's top-left corner, so the caption does
// not cover it.
TEST_F(SkinnedForm, MainWindowsKeepMenuAndCentralAreaBelowTheCaption) {
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&File"));
    main.setCentralWidget(new QWidget);
    main.resize(400, 300);
    ToxForm skin(&main);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const CaptionLayout l = skin.Layout();
    EXPECT_EQ(main.menuBar()->geometry().top(), l.client.top());
    EXPECT_EQ(main.menuBar()->geometry().left(), l.client.left());
    EXPECT_LE(main.centralWidget()->geometry().bottom(), l.client.bottom());
    // The central widget's empty area counts as free client area.
    EXPECT_EQ(skin.HitTest(main.centralWidget()->geometry().center()), HTCAPTION);
    // The menu bar takes the mouse itself, unlike the empty central widget, which drags the
    // window.
    EXPECT_EQ(skin.HitTest(main.menuBar()->geometry().center()), HTCLIENT);
}

// Rolling up is toggled both by the system command and by the caption button. OnRollUp fires once
// per toggle, so one roll up and one roll down give a count of 2. The item reads "Rollup" before
// the first toggle and "Roll Down" or "Roll Up" after.
TEST_F(SkinnedForm, RollUpHalvesAndRestores) {
    form->SetCaptionButtons(oxbRollUp | oxbStart | oxbOnTop);
    QSignalSpy rolled(form, &ToxForm::OnRollUp);
    const int height = window.height();
    QAction* item = form->SystemMenuItem(ToxForm::CmRollUp);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Rollup"));

    form->SysCommand(ToxForm::CmRollUp);
    EXPECT_TRUE(form->RollUp());
    // The height change goes through the window system, hence settle() and the rolled height taken
    // from the metrics.
    EXPECT_TRUE(settle([&] { return window.height() == form->Metrics().RolledHeight(); })) << window.height();
    EXPECT_EQ(form->SystemMenuItem(ToxForm::CmRollUp)->text(), QStringLiteral("Roll Down"));

    // The roll-up caption button does the same.
    const QPoint button = form->RollUpButton()->Bounds.center();
    // A press and a release at the same point count as one click on the button.
    mouse(QEvent::MouseButtonPress, button);
    mouse(QEvent::MouseButtonRelease, button);
    EXPECT_FALSE(form->RollUp());
    EXPECT_TRUE(settle([&] { return window.height() == height; })) << window.height();
    EXPECT_EQ(form->SystemMenuItem(ToxForm::CmRollUp)->text(), QStringLiteral("Roll Up"));
    EXPECT_EQ(rolled.count(), 2);

    // Made taller than twice its rolled height by other means, it counts as unrolled.
    form->SetRollUp(true);
    // The result is not checked here. This only waits for the roll before the resize below.
    settle([&] { return window.height() == form->Metrics().RolledHeight(); });
    // The expectation rests on 200 being more than twice RolledHeight for these metrics.
    window.resize(window.width(), 200);
    EXPECT_TRUE(settle([&] { return !form->RollUp(); }));
}

// Counts the times a window is hidden.
struct HideCounter : QObject {
    int hides = 0;
    // It returns false, so each Hide still reaches the window after being counted.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) ++hides;
        return false;
    }
};

TEST_F(SkinnedForm, StayOnTopTogglesTheFlag) {
    form->SetCaptionButtons(oxbOnTop);
    // The window is told in place: it is not hidden and shown again (which would take
    // its focus and the windows that belong to it).
    HideCounter counter;
    // The filter is installed before the command, so any hide caused by changing the flags is
    // counted.
    window.installEventFilter(&counter);
    form->SysCommand(ToxForm::CmOnTop);
    EXPECT_EQ(counter.hides, 0);
    EXPECT_TRUE(form->OnTop());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Setting the on-top flag must keep the frameless flag; otherwise the native frame would
    // return around the skin.
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(form->SystemMenuItem(ToxForm::CmOnTop)->isChecked());
    EXPECT_TRUE(form->OnTopButton()->Down());

    // Clicking the same button toggles the state back off, and clears both the flag and the menu
    // check.
    const QPoint button = form->OnTopButton()->Bounds.center();
    mouse(QEvent::MouseButtonPress, button);
    mouse(QEvent::MouseButtonRelease, button);
    EXPECT_FALSE(form->OnTop());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->SystemMenuItem(ToxForm::CmOnTop)->isChecked());
}

TEST_F(SkinnedForm, CaptionButtonsAndSystemMenu) {
    form->SetCaptionButtons(oxbRollUp | oxbStart | oxbOnTop);
    // Read from right to left: on-top stands rightmost, roll-up directly against it, then a
    // 2-pixel gap, then start. ButtonsLeft lies a further 2 pixels left of start. If rollUp spans
    // 180..199, for example, onTop starts at 200 and start ends at 177.
    const QRect onTop = form->OnTopButton()->Bounds, rollUp = form->RollUpButton()->Bounds,
                start = form->StartButton()->Bounds;
    EXPECT_EQ(rollUp.right() + 1, onTop.left());
    EXPECT_EQ(start.right() + 1 + 2, rollUp.left());
    EXPECT_FALSE(form->HelpButton()->Shown);
    EXPECT_EQ(form->ButtonsLeft(), start.left() - 2);
    EXPECT_LT(start.left(), form->Layout().minButton.left());

    // The three extra items come last in the system menu, after a separator, in the order Rollup,
    // then Stay on Top.
    const QList<QAction*> items = form->SystemMenu()->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_TRUE(items[items.size() - 3]->isSeparator());
    EXPECT_EQ(items[items.size() - 2]->text(), QStringLiteral("Rollup"));
    EXPECT_EQ(items.last()->text(), QStringLiteral("Stay on Top"));

    // Clearing the buttons removes their items and the separator before them.
    form->SetCaptionButtons({});
    EXPECT_EQ(form->SystemMenuItem(ToxForm::CmRollUp), nullptr);
    EXPECT_FALSE(form->SystemMenu()->actions().last()->isSeparator());
}

TEST_F(SkinnedForm, PressingLeavingAndReleasingOutsideDoesNothing) {
    form->SetCaptionButtons(oxbRollUp);
    const QRect b = form->RollUpButton()->Bounds;
    // Pressing shows the button down. Moving one button width to the right releases it visually,
    // and a release there must not act.
    mouse(QEvent::MouseButtonPress, b.center());
    EXPECT_TRUE(form->RollUpButton()->StateDown());
    mouse(QEvent::MouseMove, b.center() + QPoint(b.width(), 0));
    EXPECT_FALSE(form->RollUpButton()->StateDown());
    mouse(QEvent::MouseButtonRelease, b.center() + QPoint(b.width(), 0));
    EXPECT_FALSE(form->RollUp());
    EXPECT_FALSE(form->RollUpButton()->Pressed());
    // The bottom edge belongs to the button, the right edge does not.
    mouse(QEvent::MouseButtonPress, b.center());
    // b.top() + b.height() is one row below QRect::bottom(), yet a release there still counts as
    // on the button and rolls up.
    mouse(QEvent::MouseButtonRelease, QPoint(b.center().x(), b.top() + b.height()));
    EXPECT_TRUE(form->RollUp());
}

TEST_F(SkinnedForm, DraggingFreeClientAreaAndTheCaptionMovesTheWindow) {
    const QPoint start = window.pos();
    // This point is 60 pixels above the bottom, in the empty stretch below the label, so the form
    // treats it as caption.
    const QPoint free(160, window.height() - 60);
    ASSERT_EQ(form->HitTest(free), HTCAPTION);
    drag(free, {30, 20});
    EXPECT_TRUE(settle([&] { return window.pos() == start + QPoint(30, 20); })) << window.pos().x();

    drag(QPoint(120, 10), {-5, 7});  // by the caption
    // The offsets add up: (30, 20) plus (-5, 7) gives (25, 27) from the start.
    EXPECT_TRUE(settle([&] { return window.pos() == start + QPoint(25, 27); }));

    // Nothing moves from a label, an edit, or with Moveable off.
    const QPoint onLabel = window.label->geometry().center();
    EXPECT_EQ(form->HitTest(onLabel), HTCLIENT);
    drag(onLabel, {40, 40});
    form->Moveable = false;
    EXPECT_EQ(form->HitTest(free), HTCLIENT);
    drag(free, {40, 40});
    // The short wait lets any pending move land before the final position check, which would
    // otherwise pass too early.
    QTest::qWait(20);
    EXPECT_EQ(window.pos(), start + QPoint(25, 27));
}

TEST_F(SkinnedForm, EdgeZonesAndTheFrameResizeASizeableWindow) {
    const CaptionLayout l = form->Layout();
    const QSize size = window.size();
    // A point 2 pixels inside the client's right edge is in the resize zone, not the free area.
    const QPoint rightZone(l.client.right() - 2, window.height() - 60);
    ASSERT_EQ(form->HitTest(rightZone), HTRIGHT);
    drag(rightZone, {25, 0});
    EXPECT_TRUE(settle([&] { return window.width() == size.width() + 25; })) << window.width();

    // The last row of the window is frame, which resizes downward.
    const QPoint bottomFrame(160, window.height() - 1);
    ASSERT_EQ(form->HitTest(bottomFrame), HTBOTTOM);
    drag(bottomFrame, {0, 15});
    EXPECT_TRUE(settle([&] { return window.height() == size.height() + 15; })) << window.height();

    // A label in an edge zone resizes too; without oxfSizeable the zones are client.
    const QPoint labelEdge(l.client.left() + 2, window.label->geometry().center().y());
    // Over the label the edge zone wins over the child, unlike the drag test, where the label's
    // centre is plain client.
    EXPECT_EQ(form->HitTest(labelEdge), HTLEFT);
    // The picture options lack oxfSizeable, so the same zone turns into free area, which drags.
    form->SetPictureOptions(oxfShowPicture);
    EXPECT_EQ(form->HitTest(rightZone), HTCAPTION);
    form->SetBorderStyle(bsSingle);
    // A bsSingle border still hit-tests as border, but not as a resize edge.
    EXPECT_EQ(form->HitTest(QPoint(160, window.height() - 1)), HTBORDER);
}

TEST_F(SkinnedForm, MinimizeActions) {
    // With oxfNone, minimizing neither minimizes nor hides the window.
    form->MinimizeAction = oxfNone;
    form->SysCommand(ToxForm::ScMinimize);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    // The minimize box goes through the same action.
    const QPoint box = form->Layout().minButton.center();
    mouse(QEvent::MouseButtonPress, box);
    mouse(QEvent::MouseButtonRelease, box);
    EXPECT_FALSE(window.isMinimized());

    // The slot receives a pointer to the action and writes through it. The form acts on the value
    // after the signal, so oxfHide here overrides the field's oxfNone.
    QObject::connect(form, &ToxForm::OnMinimize, [](TMinimizeAction* action) { *action = oxfHide; });
    form->SysCommand(ToxForm::ScMinimize);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SkinnedForm, HintsOfTheCaptionButtons) {
    form->SetCaptionButtons(oxbRollUp | oxbStart);
    // The hint is one shared instance for all forms, so it is cancelled first to drop state left
    // by earlier tests.
    TNCHint& hint = TNCHint::Instance();
    hint.CancelHint();
    mouse(QEvent::MouseMove, form->RollUpButton()->Bounds.center());
    EXPECT_EQ(hint.Text(), QStringLiteral("Roll Up"));
    EXPECT_TRUE(hint.ShowTimer()->isActive());
    EXPECT_EQ(hint.ShowTimer()->interval(), 500);
    // The timer is ticked directly, instead of waiting its 500 ms.
    hint.ShowTimerTick();
    EXPECT_TRUE(hint.Showing());
    // On one line: no taller than one line of its font.
    EXPECT_LT(hint.Window()->height(), 2 * hint.Window()->fontMetrics().lineSpacing());
    // A long hint breaks at blanks within the hint width.
    const QSize wrapped = HintSize(QStringLiteral("a hint of many words that cannot stand on one line"),
                                   hint.Window()->font(), 2);
    EXPECT_LE(wrapped.width(), TNCHint::MaxHintWidth + 1 + 4);
    EXPECT_GT(wrapped.height(), 2 * hint.Window()->fontMetrics().lineSpacing());
    hint.HideTimerTick();
    // Staying on the button shows its hint once.
    mouse(QEvent::MouseMove, form->RollUpButton()->Bounds.center() + QPoint(1, 0));
    EXPECT_FALSE(hint.ShowTimer()->isActive());
    EXPECT_FALSE(hint.Showing());
    // Another button starts again with its own hint.
    mouse(QEvent::MouseMove, form->StartButton()->Bounds.center());
    EXPECT_EQ(hint.Text(), QStringLiteral("Start Menu"));
    EXPECT_TRUE(hint.ShowTimer()->isActive());
    // A press cancels it.
    mouse(QEvent::MouseButtonPress, form->StartButton()->Bounds.center());
    mouse(QEvent::MouseButtonRelease, form->StartButton()->Bounds.center());
    // A click clears the hint text altogether.
    EXPECT_TRUE(hint.Text().isEmpty());
}

TEST_F(SkinnedForm, CustomButtons) {
    form->SetCaptionButtons({});
    QSignalSpy clicks(form, &ToxForm::OnButtonClick);
    // The lines are semicolon-separated fields. The first field is the name sent with
    // OnButtonClick, and the fourth is the hint. An empty third field gives a gap of 0, as zap
    // shows.
    form->SetCustomButtons({QStringLiteral("Zap;;;Zap it;"), QStringLiteral("Go;x;1;Go on;goMENU")});
    ASSERT_EQ(form->CustomButtonList().size(), 2);
    TNCCustomButton* zap = form->CustomButtonList()[0];
    TNCCustomButton* go = form->CustomButtonList()[1];
    EXPECT_EQ(zap->Gap, 0);
    EXPECT_EQ(zap->HintText(), QStringLiteral("Zap it"));
    EXPECT_EQ(go->ImageIndex, -1);
    EXPECT_EQ(go->Bounds.right() + 1, zap->Bounds.left());  // the first line stands rightmost

    mouse(QEvent::MouseButtonPress, zap->Bounds.center());
    mouse(QEvent::MouseButtonRelease, zap->Bounds.center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toString(), QStringLiteral("Zap"));

    // A pop-up menu of the window named by the line drops instead.
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("GoMenu"));
    menu->addAction(QStringLiteral("One"));
    mouse(QEvent::MouseButtonPress, go->Bounds.center());
    mouse(QEvent::MouseButtonRelease, go->Bounds.center());
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    // Dropping the menu does not count as a click, so the spy still holds only zap's click.
    EXPECT_EQ(clicks.count(), 1);

    // Setting the list again replaces it rather than appending to it.
    form->SetCustomButtons({QStringLiteral("Zap;;;;")});
    EXPECT_EQ(form->CustomButtonList().size(), 1);

    // A negative gap does not move a button onto the system boxes.
    form->SetCustomButtons({QStringLiteral("A;;-4;;")});
    const CaptionLayout l = form->Layout();
    const QRect a = form->CustomButtonList()[0]->Bounds;
    // Empty boxes are skipped, since an empty rectangle intersects nothing.
    for (const QRect& box : {l.minButton, l.maxButton, l.closeButton})
        if (!box.isEmpty()) EXPECT_FALSE(a.intersects(box));
}

TEST_F(SkinnedForm, SizeLimitsOnlyWhereTheMaximumIsNotBelowTheMinimum) {
    const QSize minimum = window.minimumSize(), maximum = window.maximumSize();
    // A minimum width above the maximum width leaves the width limits as they were. Height
    // 120..400 is a valid range and is applied. The limits take effect through oxfMinMax.
    form->MinWidth = 500;
    form->MaxWidth = 300;  // no limit across
    form->MinHeight = 120;
    form->MaxHeight = 400;
    form->SetOptions(form->Options() | oxfMinMax);
    EXPECT_EQ(window.minimumWidth(), minimum.width());
    EXPECT_EQ(window.maximumWidth(), maximum.width());
    EXPECT_EQ(window.minimumHeight(), 120);
    EXPECT_EQ(window.maximumHeight(), 400);
}

TEST_F(SkinnedForm, HelpSelection) {
    std::vector<std::pair<int, bool>> shown;
    // The handler is global and records into the local vector. It is cleared at the end so that it
    // does not outlive the vector.
    SetHelpHandler([&](int context, bool popup) { shown.emplace_back(context, popup); });
    SetHelpContext(&window, 40);
    form->SetCaptionButtons(oxbHelp);

    const QPoint help = form->HelpButton()->Bounds.center();
    mouse(QEvent::MouseButtonPress, help);
    mouse(QEvent::MouseButtonRelease, help);
    EXPECT_TRUE(form->HelpSelecting());
    // The edit has no context of its own, so the window's 40 is found up its parent chain.
    // Selecting shows it as a pop-up and ends the selection mode.
    mouse(QEvent::MouseButtonPress, window.edit->geometry().center());
    EXPECT_FALSE(form->HelpSelecting());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(40, true));

    // The select event may cancel; a control without context in its chain shows nothing.
    QObject::connect(form, &ToxForm::OnHelpSelect, [](QWidget* control, int, bool* cancel) {
        *cancel = control->objectName() == QLatin1String("cancelled");
    });
    window.label->setObjectName(QStringLiteral("cancelled"));
    form->HelpRequest(window.label);
    // A context of 0 counts as none, so the edit's chain yields nothing to show.
    SetHelpContext(&window, 0);
    form->HelpRequest(window.edit);
    EXPECT_EQ(shown.size(), 1u);
    SetHelpHandler({});
}

// The caption's text stands in the middle of the caption left free: between the frame and
// the close box where there is one, in the middle of the whole bar where no box is drawn.
TEST(SkinnedFormCaption, TextIsCentredInTheCaptionLeftFree) {
    const struct Case {
        const char* name;
        Qt::WindowFlags flags;
    } cases[] = {
        {"close box", Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint},
        {"no box", Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed-size dialog, as the program's small windows are: it has no icon.
        QWidget w(nullptr, c.flags);
        w.setFixedSize(300, 120);
        w.setWindowTitle(QStringLiteral("About"));
        auto* skin = new ToxForm(&w);
        // The program's look gives the gradient caption that the ink scan relies on.
        UseProgramLook(skin);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const CaptionLayout l = skin->Layout();
        const QImage caption = skin->RenderCaption(true);
        ASSERT_FALSE(caption.isNull());
        // The gradient runs across, so a column differs from its top pixel only where ink is.
        int first = -1, last = -1;
        // For each column, the scan stops at the first row that differs from row 0. first and last
        // end up as the outermost inked columns. Ink in columns 120..180, for example, centres at
        // captionArea.left() + 150.
        for (int x = 0; x < caption.width(); ++x)
            for (int y = 1; y < caption.height(); ++y)
                if (caption.pixel(x, y) != caption.pixel(x, 0)) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        ASSERT_GE(first, 0);
        const double inked = l.captionArea.left() + (first + last) / 2.0;
        // With a close box, the expected centre is that of captionArea. Without one, it is the
        // centre of captionEffect, which the check below also ties to the window's middle.
        const double free = l.closeButton.isEmpty() ? (l.captionEffect.left() + l.captionEffect.right()) / 2.0
                                                    : (l.captionArea.left() + l.captionArea.right()) / 2.0;
        EXPECT_NEAR(inked, free, 2.0) << "ink " << first << ".." << last;
        if (l.closeButton.isEmpty()) {
            EXPECT_NEAR(inked, w.width() / 2.0, 2.0);
        }
    }
}

TEST_F(SkinnedForm, PaintsTheFlatFrameAndTheGradient) {
    UseProgramLook(form, oxbRollUp);
    const QImage shot = window.grab().toImage();
    // Column 0 is the frame's highlight edge and column 1 the face, checked at row 50, below the
    // caption.
    EXPECT_EQ(shot.pixelColor(0, 50), SysColor(SysColour::BtnHighlight));
    EXPECT_EQ(shot.pixelColor(1, 50), SysColor(SysColour::BtnFace));
    const CaptionLayout l = form->Layout();
    const QImage caption = form->RenderCaption(true);
    // The rendered caption is exactly the caption area, so its pixel (0, 0) is the area's top-left
    // corner.
    ASSERT_EQ(caption.size(), l.captionArea.size());
    EXPECT_EQ(caption.pixelColor(0, 0), QColor(0xC4, 0xD9, 0xF4));
    // The caption effect: a one-pixel ring in the window frame colour.
    EXPECT_EQ(shot.pixelColor(l.captionEffect.left() + 40, l.captionEffect.top()), SysColor(SysColour::WindowFrame));
}

TEST_F(SkinnedForm, SkinPictureShapesTheWindow) {
    const CaptionLayout l = form->Layout();
    QImage picture(l.client.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);  // transparent
    // A 20 by 20 red square at (10, 10) is the only opaque part of the picture.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) picture.setPixel(x, y, qRgb(200, 0, 0));
    form->SetPictureOptions(oxfSizeable | oxfShowPicture | oxfShowCaption);
    form->SkinPicture()->SetBitmap(picture);
    const QRegion mask = window.mask();
    EXPECT_TRUE(mask.contains(l.client.topLeft() + QPoint(15, 15)));
    EXPECT_FALSE(mask.contains(l.client.topLeft() + QPoint(50, 50)));
    // With oxfShowCaption the caption stays in the mask, outside the picture.
    EXPECT_TRUE(mask.contains(l.captionEffect.center()));
    form->SetRollUp(true);
    // A rolled-up window drops the shape.
    EXPECT_TRUE(window.mask().isEmpty());
}

TEST_F(SkinnedForm, TrayFollowsItsRule) {
    // With oxfRestored the icon is wanted only while the tray is enabled and the window is
    // restored.
    form->SetTrayShows(oxfRestored);
    EXPECT_FALSE(form->TrayShown());
    form->SetTrayEnabled(true);
    EXPECT_TRUE(form->TrayShown());
    // TrayShown follows the rule even where there is no system tray; only the icon object is then
    // absent.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_EQ(form->Tray(), nullptr);
    }
    window.hide();
    // With oxfInvisible the rule flips: the icon is shown while the window is hidden and withdrawn
    // once it is shown.
    form->SetTrayShows(oxfInvisible);
    EXPECT_TRUE(form->TrayShown());
    window.show();
    EXPECT_FALSE(form->TrayShown());
}

// ---- the hook underneath ----

class CountingHook : public ToxBaseSubClass {
public:
    using ToxBaseSubClass::ToxBaseSubClass;
    int seen = 0;
    int changes = 0;
    bool swallow = false;

protected:
    // Only User events are counted. Returning swallow decides whether the window still sees them;
    // all other events pass through untouched.
    bool WndProc(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++seen;
            return swallow;
        }
        return false;
    }
    // This counts every change of the enabled state.
    void Changed() override { ++changes; }
};

struct UserEvents : QWidget {
    int received = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) ++received;
        return QWidget::event(e);
    }
};

TEST(SubclassHook, EnablingHookingAndGivingBack) {
    UserEvents w;
    auto send = [&w] {
        QEvent e(QEvent::User);
        QApplication::sendEvent(&w, &e);
    };
    {
        // Trace: the first send reaches only the window (received 1). The swallowed send is seen
        // but not received. The send while disabled is received (received 2). The send after
        // re-enabling is swallowed again (seen 2). The three enable changes give changes 3.
        CountingHook hook;
        hook.SetControl(&w);
        send();
        EXPECT_EQ(hook.seen, 0);  // not enabled yet
        hook.SetEnabled(true);
        EXPECT_EQ(hook.changes, 1);
        hook.swallow = true;
        send();
        EXPECT_EQ(hook.seen, 1);
        EXPECT_EQ(w.received, 1);
        hook.SetEnabled(false);
        send();
        hook.SetEnabled(true);
        send();
        EXPECT_EQ(hook.seen, 2);
        EXPECT_EQ(w.received, 2);
        EXPECT_EQ(hook.changes, 3);
        // Setting the same control again and then null leaves the control in place, and the hook
        // keeps working, as seen 3 shows.
        hook.SetControl(&w);
        hook.SetControl(nullptr);
        EXPECT_EQ(hook.Control(), &w);
        send();
        EXPECT_EQ(hook.seen, 3);
    }
    // The window's count rising to 3 shows that the hook's destructor released it.
    send();  // the hook is gone: the window handles its events alone
    EXPECT_EQ(w.received, 3);
}

}  // namespace
