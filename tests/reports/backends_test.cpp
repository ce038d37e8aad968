// The painting back end: pages on an image, a PDF file and the preview window.
#include "report_fixture.h"
#include "reports/log_sheet_report.h"
#include "reportengine/report_painter.h"
#include "reportengine/report_preview.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <algorithm>
#include <functional>
#include <QTest>
#include <QTimer>

namespace {

using namespace reports;
using BackendTest = reportstest::ReportFixture;

TEST(PagePainter, MillimetresLandWhereTheyBelongOnTheDevice) {
    LaidOutPage page;
    PlacedItem box;
    box.kind = PlacedItem::Kind::Rectangle;
    box.rect = QRectF(10, 10, 10, 10);
    box.color = Qt::red;
    box.brush = Qt::red;
    page.items.push_back(box);
    PlacedItem text;
    text.text = "WWWW";
    text.font = FontSpec::points("Arial", 20, true);
    text.color = Qt::black;
    text.rect = QRectF(50, 50, 0, 0);
    page.items.push_back(text);

    // 10 dots to the millimetre.
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        paintPage(p, page);
    }
    EXPECT_EQ(image.pixelColor(150, 150), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(95, 95), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(205, 150), QColor(Qt::white));
    // 20 pt text is about 7 mm high: ink below and right of (50, 50) mm, none above or left.
    auto inkIn = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (qGray(image.pixel(x, y)) < 128) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(500, 500, 800, 580));
    EXPECT_FALSE(inkIn(400, 400, 500, 500));
    EXPECT_FALSE(inkIn(500, 600, 800, 700));
}

// A device that counts what a painter asks of it: font changes and texts drawn.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyFont) ++fonts;
    }
    void drawTextItem(const QPointF&, const QTextItem& text) override { drawn << text.text(); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }
    int fonts = 0;
    QStringList drawn;
};

class CountingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
            case PdmHeight: return 2000;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 254;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return 0;
        }
    }
    mutable CountingEngine engine;
};

TEST(PagePainter, EachFontIsSetOncePerRunOfTextsAndEmptyTextsAreNotDrawn) {
    // A page prints thousands of texts in a few fonts, many of them empty fields: a
    // font set again for every text, or an empty text drawn, is work for nothing that
    // a preview records for every one of them.
    LaidOutPage page;
    const FontSpec plain = FontSpec::points("Arial", 10);
    const FontSpec bold = FontSpec::points("Arial", 10, true);
    const struct {
        const char* text;
        const FontSpec& font;
    } texts[] = {{"ADAMS", plain}, {"", plain}, {"K1ABC", plain}, {"", plain}, {"TEXAS", bold},
                 {"OHIO", bold},  {"", bold},   {"ALLEN", plain}};
    double y = 10;
    for (const auto& t : texts) {
        PlacedItem i;
        i.text = QString::fromLatin1(t.text);
        i.font = t.font;
        i.color = Qt::black;
        i.rect = QRectF(10, y += 6, 0, 0);
        page.items.push_back(i);
    }
    CountingDevice device;
    {
        QPainter p(&device);
        paintPage(p, page);
    }
    EXPECT_EQ(device.engine.drawn, QStringList({"ADAMS", "K1ABC", "TEXAS", "OHIO", "ALLEN"}));
    // Three runs of one font, and at most the painter's own font when it starts.
    EXPECT_GE(device.engine.fonts, 3);
    EXPECT_LE(device.engine.fonts, 4);
}

TEST(PagePainter, AOneLineTextStandsWhereItsBoxWouldPutIt) {
    // One-line texts are drawn at their baseline: the ink lands where a text laid out in
    // its box from the top left lands.
    const auto ink = [](const std::function<void(QPainter&)>& paint) {
        QImage image(600, 200, QImage::Format_RGB32);
        image.setDotsPerMeterX(20000);  // 20 dots to the millimetre
        image.setDotsPerMeterY(20000);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            paint(p);
        }
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
        return box;
    };
    for (const FontSpec& font : {FontSpec::pixels("Arial", 11), FontSpec::points("Arial", 14, true)}) {
        PlacedItem text;
        text.text = "Jefferson Davis";
        text.font = font;
        text.color = Qt::black;
        text.rect = QRectF(3, 2.5, 0, 0);
        LaidOutPage page;
        page.items.push_back(text);
        const QRect drawn = ink([&](QPainter& p) { paintPage(p, page); });
        const QRect inBox = ink([&](QPainter& p) {
            p.setFont(toQFont(font));
            p.drawText(QRectF(60, 50, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text.text);
        });
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_NEAR(drawn.left(), inBox.left(), 1);
        EXPECT_NEAR(drawn.top(), inBox.top(), 1);
        EXPECT_NEAR(drawn.bottom(), inBox.bottom(), 1);
        EXPECT_NEAR(drawn.right(), inBox.right(), 1);
    }
}

TEST(FitFontToWidth, ShrinksAsMeasuringTheShapedTextDoes) {
    // Texts that obviously fit are not measured whole; the size chosen stays the one
    // that measuring every text gives.
    const char* names[] = {"AVOYELLES", "WAWAW AVAV", "ST. JOHN THE BAPTIST", "LEWIS AND CLARK", "MIAMI-DADE",
                           "Yukon-Koyukuk",  "PRINCE GEORGE'S", "Tŷ Newydd", "VALLEY", "LA", "WWWWWWWWWW"};
    for (const char* name : names)
        for (double width : {20.0, 45.0, 60.0, 92.0, 140.0})
            for (const FontSpec& font : {FontSpec::pixels("Arial", 13), FontSpec::points("Arial", 8, true)}) {
                const QString text = QString::fromUtf8(name);
                Item item;
                item.font = font;
                item.geometry = QRectF(0, 0, width, 13);
                fitFontToWidth(item, text);
                FontSpec measured = font;
                while (measured.pointSize - 0.5 >= 5 && textWidth(measured, text) > width * 0.97) measured.pointSize -= 0.5;
                EXPECT_EQ(item.font.pointSize, measured.pointSize) << name << " in " << width;
            }
}

TEST_F(BackendTest, PdfOfTheLogSheetHasItsPages) {
    const LaidOutReport r = TReplog(choice(), connection()).layOut();
    ASSERT_GE(r.pages.size(), 1u);
    const QString path = folder.file("log.pdf");
    ASSERT_TRUE(writePdf(r, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "),
              static_cast<qsizetype>(r.pages.size()));
}

TEST_F(BackendTest, PdfThatCannotBeWrittenFails) {
    const LaidOutReport r = TReplog(choice("VT", "Vermont"), connection()).layOut();
    QFile blocker(folder.file("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(writePdf(r, folder.file("notafolder/log.pdf")));
}

TEST_F(BackendTest, PreviewOpensAtFullSizeAndTheTimerZoomRestoresIt) {
    const LaidOutReport r = TReplog(choice(), connection()).layOut();
    ReportPreviewDialog dialog(r);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPrintPreviewWidget* w = dialog.previewWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pageCount(), static_cast<int>(r.pages.size()));
    EXPECT_EQ(w->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(w->zoomFactor(), 1.0);
    // The zoom box says so, no fit button is down, and the first page shows from its top.
    auto* zoomBox = dialog.findChild<QComboBox*>();
    ASSERT_NE(zoomBox, nullptr);
    EXPECT_EQ(zoomBox->currentText(), "100%");
    for (const char* fit : {"fitWidthAction", "fitPageAction"}) EXPECT_FALSE(dialog.findChild<QAction*>(fit)->isChecked()) << fit;
    QScrollBar* vertical = w->findChild<QGraphicsView*>()->verticalScrollBar();
    ASSERT_GT(vertical->maximum(), vertical->minimum()) << "a page at full size is taller than the window";
    EXPECT_EQ(vertical->value(), vertical->minimum());
    // As large as the screen allows, up to a page's whole width.
    const QRect available = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.width(), available.width());
    EXPECT_LE(dialog.height(), available.height());
    const int pageWidth = qRound(dialog.printer()->pageLayout().fullRectPoints().width() * dialog.logicalDpiX() / 72.0);
    EXPECT_GE(dialog.width(), std::min(pageWidth, available.width() * 9 / 10));
    EXPECT_GE(dialog.height(), available.height() * 9 / 10);

    w->fitInView();
    vertical->setValue(vertical->maximum());
    QTimer timer;
    timer.start(1000);
    ZoomPreviewTo100(&timer);
    EXPECT_DOUBLE_EQ(w->zoomFactor(), 1.0);
    EXPECT_EQ(w->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_EQ(zoomBox->currentText(), "100%");
    EXPECT_EQ(vertical->value(), vertical->minimum());
    EXPECT_FALSE(timer.isActive());
    ZoomPreviewTo100(nullptr);  // no timer: only the zoom
}

}  // namespace
