// The skinned caption's rules without a window: hit testing, edge zones, resizing,
// arranging the caption buttons, cutting and styling the title, the tray rule and
// custom button lines.
#include "skin/caption_geometry.h"

#include <QImage>
#include <QWidget>
#include <QRegion>

#include <gtest/gtest.h>

using namespace skin;

namespace {

// Sizeable-border metrics are built once for the argument 13 and shared by the tests below. They
// give a 4-pixel frame and an 18-pixel caption, and most expected coordinates in this file are
// derived from those two numbers.
const CaptionMetrics kSizeable = MetricsFor(bsSizeable, 13);

TEST(CaptionGeometry, MetricsByBorderStyle) {
    EXPECT_EQ(kSizeable.frameWidth, 4);
    EXPECT_EQ(kSizeable.captionHeight, 18);
    // The rolled-up height matches the caption plus the frame above and below it: 18 + 2 × 4 = 26.
    EXPECT_EQ(kSizeable.RolledHeight(), 26);
    EXPECT_EQ(MetricsFor(bsDialog, 13).frameWidth, 3);
    EXPECT_LT(MetricsFor(bsToolWindow, 13).captionHeight, 18);
    EXPECT_EQ(MetricsFor(bsNone, 13, kSizeable).captionHeight, 18);  // keeps its metrics
}

TEST(CaptionGeometry, WindowHitTest) {
    // This 300×200 sizeable window has its caption boxes. Its last optional argument is left at
    // its default, whereas `bare` below passes false there and loses every box.
    const CaptionLayout l(QSize(300, 200), kSizeable, bsSizeable, true);
    struct Case {
        QPoint p;
        int zone;
    } cases[] = {
        {{1, 100}, HTLEFT},        {{298, 100}, HTRIGHT},     {{150, 1}, HTTOP},
        {{150, 198}, HTBOTTOM},    {{1, 1}, HTTOPLEFT},       {{1, 10}, HTTOPLEFT},
        {{299, 199}, HTBOTTOMRIGHT}, {{150, 10}, HTCAPTION},  {{150, 100}, HTCLIENT},
        {{6, 8}, HTSYSMENU},       {{-1, 5}, HTNOWHERE},
        {l.closeButton.center(), HTCLOSE}, {l.maxButton.center(), HTMAXBUTTON},
        {l.minButton.center(), HTMINBUTTON},
    };
    // The corner zones reach past the frame along the side: {1, 10} is still top-left, not left. A
    // point left of the window gives HTNOWHERE. Each failure prints the point.
    for (const Case& c : cases) EXPECT_EQ(l.HitTest(c.p), c.zone) << c.p.x() << "," << c.p.y();

    // A fixed frame is no sizing border; a dialog has no system menu icon and only
    // the close box.
    const CaptionLayout dialog(QSize(300, 200), MetricsFor(bsDialog, 13), bsDialog, false);
    EXPECT_EQ(dialog.HitTest({1, 100}), HTBORDER);
    EXPECT_EQ(dialog.HitTest({6, 8}), HTCAPTION);
    EXPECT_TRUE(dialog.maxButton.isEmpty());
    // These widths read as the frame plus a 4-pixel gap plus 16 pixels per shown box. The dialog
    // has a 3-pixel frame and one box (3 + 4 + 16). The sizeable window has a 4-pixel frame and
    // three boxes (4 + 4 + 48 = 56).
    EXPECT_EQ(dialog.systemButtonsWidth, 3 + 4 + 16);
    EXPECT_EQ(l.systemButtonsWidth, 4 + 4 + 3 * 16);
    // The client starts below the frame and the caption (4 + 18 = 22). It is the window less a
    // 4-pixel frame on each side: 300 − 8 = 292 wide and 200 − 22 − 4 = 174 high.
    EXPECT_EQ(l.client, QRect(4, 22, 292, 174));
    // The caption runs from the frame to just left of the system buttons (300 − 56 − 1 = 243), and
    // from row 4 to the caption's last row, 4 + 18 − 1 = 21.
    EXPECT_EQ(l.captionArea, QRect(QPoint(4, 4), QPoint(300 - 56 - 1, 21)));

    // Without a system menu there are no boxes, and the icon is caption like the rest.
    const CaptionLayout bare(QSize(300, 200), kSizeable, bsSingle, false, false);
    EXPECT_TRUE(bare.closeButton.isEmpty());
    EXPECT_TRUE(bare.minButton.isEmpty());
    EXPECT_EQ(bare.HitTest({6, 8}), HTCAPTION);
    EXPECT_EQ(bare.HitTest(l.closeButton.center()), HTCAPTION);
    // Nor room kept for them: the caption reaches the frame.
    EXPECT_EQ(bare.systemButtonsWidth, 4);
    // With no boxes, systemButtonsWidth is only the 4-pixel frame, so the caption ends at 300 − 4
    // − 1 = 295.
    EXPECT_EQ(bare.captionArea, QRect(QPoint(4, 4), QPoint(300 - 4 - 1, 21)));
}

TEST(CaptionGeometry, ClientEdgeZones) {
    // Bounds are inclusive: x = 8 is still left and x = 192 (200 − 8) is still right. {9, 9} and
    // {191, 91} fall through to the value passed last, here HTCAPTION.
    const QSize client(200, 100);  // zones 8 pixels deep, bounds inclusive
    struct Case {
        QPoint p;
        int zone;
    } cases[] = {
        {{200, 0}, HTTOPRIGHT}, {{192, 50}, HTRIGHT}, {{195, 100}, HTBOTTOMRIGHT}, {{0, 0}, HTTOPLEFT},
        {{8, 50}, HTLEFT},      {{4, 95}, HTBOTTOMLEFT}, {{100, 8}, HTTOP},       {{100, 92}, HTBOTTOM},
        {{100, 50}, HTCAPTION}, {{9, 9}, HTCAPTION},     {{191, 91}, HTCAPTION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientEdgeZone(client, c.p, 4, 4, HTCAPTION), c.zone) << c.p.x() << "," << c.p.y();
    // Where the zones overlap, the right one wins.
    EXPECT_EQ(ClientEdgeZone(QSize(10, 40), {5, 20}, 4, 4, HTCLIENT), HTRIGHT);
}

TEST(CaptionGeometry, ResizingByAnEdge) {
    const QRect start(100, 100, 300, 200);
    // The maximum leaves the width unlimited but caps the height at 400. The minimum is 120×60.
    const QSize min(120, 60), max(QWIDGETSIZE_MAX, 400);
    struct Case {
        int zone;
        QPoint delta;
        QRect expected;
    } cases[] = {
        {HTRIGHT, {25, 40}, {100, 100, 325, 200}},
        {HTLEFT, {-10, 0}, {90, 100, 310, 200}},
        {HTTOPLEFT, {20, 30}, {120, 130, 280, 170}},
        {HTBOTTOM, {0, -500}, {100, 100, 300, 60}},  // not below the minimum
        {HTBOTTOMRIGHT, {0, 500}, {100, 100, 300, 400}},
        {HTTOP, {0, 500}, {100, 240, 300, 60}},
    };
    // For the top-left corner, the delta {20, 30} moves the corner to (120, 130) and shrinks the
    // size to 280×170. Dragging the top down by 500 clamps the height to 60 and keeps the bottom
    // edge fixed, so the top lands at 300 − 60 = 240.
    for (const Case& c : cases) EXPECT_EQ(ResizedGeometry(start, c.zone, c.delta, min, max), c.expected) << c.zone;
}

TEST(CaptionGeometry, ArrangingCaptionButtons) {
    // Stay on top, roll up, help (not shown), start: right to left, each gap left of
    // its button.
    const CaptionLayout l(QSize(400, 200), kSizeable, bsSizeable, true);
    // Each slot is {shown, gap, bounds}. The third slot is hidden and takes no place at all.
    std::vector<CaptionButtonSlot> slots_{{true, 0, {}}, {true, 1, {}}, {false, 1, {}}, {true, 1, {}}};
    const int left = ArrangeCaptionButtons(l, slots_);
    // x0 is where the button row starts: left of the 56-pixel system buttons, less another 2
    // pixels.
    const int x0 = 400 - (56 + 2);
    EXPECT_EQ(slots_[0].bounds, QRect(x0 - 16, 6, 16, 14));
    EXPECT_EQ(slots_[1].bounds, QRect(x0 - 32, 6, 16, 14));
    // A gap of 1 costs 2 pixels here. The second slot ends at x0 − 32, and with its gap the next
    // shown button's right edge is x0 − 34, so that button starts at x0 − 50. Its own gap then
    // leaves the returned left edge at x0 − 52.
    EXPECT_EQ(slots_[3].bounds, QRect(x0 - 50, 6, 16, 14));
    EXPECT_EQ(left, x0 - 52);
}

TEST(CaptionGeometry, CuttingTheCaption) {
    // Every character measures 10 pixels, so the widths are easy to trace. "Hello" is exactly 50
    // pixels and fits. In 45 pixels, "H..." (40) fits, and no longer prefix would.
    const auto tenEach = [](const QString& s) { return 10 * int(s.size()); };
    bool elided = true;
    EXPECT_EQ(ElideCaption("Hello", 50, tenEach, &elided), QStringLiteral("Hello"));
    EXPECT_FALSE(elided);
    EXPECT_EQ(ElideCaption("Hello", 45, tenEach, &elided), QStringLiteral("H..."));
    EXPECT_TRUE(elided);
    // "Hel..." measures 60 ≤ 65. "Hell..." would measure 70.
    EXPECT_EQ(ElideCaption("Hello there", 65, tenEach, nullptr), QStringLiteral("Hel..."));
    // The case "AB" keeps its first character even though "A..." (40) exceeds 15, while a
    // one-character "A" becomes only "...".
    EXPECT_EQ(ElideCaption("AB", 15, tenEach, nullptr), QStringLiteral("A..."));
    EXPECT_EQ(ElideCaption("A", 5, tenEach, nullptr), QStringLiteral("..."));

    // When the word count reaches the number of words, everything stays in the first part.
    // Otherwise the first part keeps that many words with their trailing space, and the rest goes
    // to the second part.
    EXPECT_EQ(SplitItalicWords("Vozaza Rozazar", 2), std::make_pair(QStringLiteral("Vozaza Rozazar"), QString()));
    EXPECT_EQ(SplitItalicWords("Vozaza Rozazar", 1),
              std::make_pair(QStringLiteral("Vozaza "), QStringLiteral("Rozazar")));
    EXPECT_EQ(SplitItalicWords("a b c d", 2), std::make_pair(QStringLiteral("a b "), QStringLiteral("c d")));
}

TEST(CaptionGeometry, TextEffectsAndFrameRings) {
    const QColor highlight = SysColor(SysColour::BtnHighlight), shadow = SysColor(SysColour::BtnShadow);
    const QColor navy(0, 0, 128);
    // Raised text is drawn as a highlight copy up-left, a shadow copy down-right, and the text
    // itself last at {0, 0}.
    EXPECT_EQ(TextEffectLayers(ox3Raised, navy, navy),
              (std::vector<EffectLayer>{{{-1, -1}, highlight}, {{1, 1}, shadow}, {{0, 0}, navy}}));
    // Text in the highlight colour gets no highlight copy.
    EXPECT_EQ(TextEffectLayers(ox3Raised, highlight, highlight),
              (std::vector<EffectLayer>{{{1, 1}, shadow}, {{0, 0}, highlight}}));
    // A flat effect draws only the third colour at the text's own place. ox3None draws no layer at
    // all.
    EXPECT_EQ(TextEffectLayers(ox3Flat, Qt::red, navy), (std::vector<EffectLayer>{{{0, 0}, navy}}));
    EXPECT_TRUE(TextEffectLayers(ox3None, navy, navy).empty());

    // The rings of every framed effect must add up to the full 4-pixel border. ox3Normal gives no
    // rings.
    for (T3DEffect e : {ox3Flat, ox3Raised, ox3Inset, ox3Ridged, ox3Grooved}) {
        int width = 0;
        for (const Ring& r : BorderRings(e, 4)) width += r.width;
        EXPECT_EQ(width, 4) << e;
    }
    EXPECT_TRUE(BorderRings(ox3Normal, 4).empty());
}

TEST(CaptionGeometry, TrayRule) {
    struct Case {
        bool enabled;
        ToxfTrayShows shows;
        // The shown column is the expected result of TrayIconShown for the five inputs before it.
        bool mainForm, minimized, visible, shown;
    } cases[] = {
        {false, oxfRestored, false, false, true, false},
        {true, oxfRestored, false, false, true, true},
        {true, oxfRestored, false, true, true, false},
        {true, oxfMinimized, false, true, true, true},
        {true, oxfMinimized, true, true, true, false},  // the main window: when not visible
        {true, oxfMinimized, true, false, false, true},
        {true, oxfInvisible, false, false, false, true},
        {true, {}, false, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayIconShown(c.enabled, c.shows, c.mainForm, c.minimized, c.visible), c.shown)
            << c.enabled << int(c.shows) << c.mainForm << c.minimized << c.visible;
}

TEST(CaptionGeometry, CustomButtonLines) {
    // Fields are separated by ';' in the order caption, image index, gap, hint, popup name. An
    // empty image index reads as −1 and an empty gap reads as 0.
    const CustomButtonFields plain = ParseCustomButtonLine(QStringLiteral("Zap;;;Zap it;"));
    EXPECT_EQ(plain.caption, QStringLiteral("Zap"));
    EXPECT_EQ(plain.imageIndex, -1);
    EXPECT_EQ(plain.gap, 0);
    EXPECT_EQ(plain.hint, QStringLiteral("Zap it"));
    EXPECT_TRUE(plain.popupName.isEmpty());

    // The spaces around each field are trimmed.
    const CustomButtonFields full = ParseCustomButtonLine(QStringLiteral(" Go ; 3 ; 2 ; Go on ; MenuGo "));
    EXPECT_EQ(full.caption, QStringLiteral("Go"));
    EXPECT_EQ(full.imageIndex, 3);
    EXPECT_EQ(full.gap, 2);
    EXPECT_EQ(full.popupName, QStringLiteral("MenuGo"));

    // Text that is not a number falls back to −1 and 0. Fields missing after the last ';' come
    // back empty.
    const CustomButtonFields odd = ParseCustomButtonLine(QStringLiteral("X;two;x"));
    EXPECT_EQ(odd.imageIndex, -1);
    EXPECT_EQ(odd.gap, 0);
    EXPECT_TRUE(odd.hint.isEmpty());

    // The gap is a byte.
    EXPECT_EQ(ParseCustomButtonLine(QStringLiteral("A;;-4;;")).gap, 0);
    EXPECT_EQ(ParseCustomButtonLine(QStringLiteral("A;;255;;")).gap, 255);
    EXPECT_EQ(ParseCustomButtonLine(QStringLiteral("A;;300;;")).gap, 255);
}

TEST(CaptionGeometry, PictureRegionLeavesOutTheBottomLeftColour) {
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::white);  // bottom-left: the transparent colour
    img.setPixel(1, 0, qRgb(0, 0, 0));
    img.setPixel(2, 0, qRgb(0, 0, 0));
    img.setPixel(3, 2, qRgb(9, 9, 9));
    // Only pixels whose colour differs from the bottom-left pixel are kept, shifted by the origin
    // {10, 20}. The two black pixels at x 1..2 of row 0 become (11, 20, 2, 1), and the pixel at
    // (3, 2) becomes (13, 22).
    const QRegion r = PictureRegion(img, {10, 20});
    EXPECT_EQ(r, QRegion(QRect(11, 20, 2, 1)) + QRect(13, 22, 1, 1));
    EXPECT_TRUE(PictureRegion(QImage(1, 5, QImage::Format_RGB32), {}).isEmpty());
}

}  // namespace
