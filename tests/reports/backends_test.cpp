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
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <algorithm>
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
