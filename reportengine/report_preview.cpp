#include "reportengine/report_preview.h"

#include "reportengine/report_painter.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QScrollBar>
#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <memory>

namespace reports {

const char* const ReportPreviewDialog::kZoom100 = "Zoom100";

namespace {

// Keeps the preview's printer until the dialog's widgets are gone: as a child it is
// deleted after the dialog's own destructor has run.
class PrinterOwner : public QObject {
public:
    PrinterOwner(QPrinter* printer, QObject* parent) : QObject(parent), printer_(printer) {}

private:
    std::unique_ptr<QPrinter> printer_;
};

// Opens large enough to show a page's whole width at 100 %, as far as the screen allows.
void sizeToPage(QDialog& dialog, const QPrinter& printer) {
    const QWidget* owner = dialog.parentWidget();
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const qreal pageWidth = printer.pageLayout().fullRectPoints().width() * dialog.logicalDpiX() / 72.0;
    const int margin = 120;  // the view's frame, its scroll bar and the grey around the page
    dialog.resize(std::min(qRound(pageWidth) + margin, available.width() * 9 / 10), available.height() * 9 / 10);
}

}  // namespace

ReportPreviewDialog::ReportPreviewDialog(LaidOutReport report, QWidget* parent)
    : QPrintPreviewDialog(new QPrinter(QPrinter::HighResolution), parent), report_(std::move(report)) {
    new PrinterOwner(printer(), this);
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(report_.title);
    preparePrinter(*printer(), report_);
    sizeToPage(*this, *printer());
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { paintReport(*p, report_); });

    auto* zoom = new QAction(tr("100%"), this);
    zoom->setObjectName(QString::fromLatin1(kZoom100));
    zoom->setToolTip(tr("Zoom to 100 %"));
    connect(zoom, &QAction::triggered, this, &ReportPreviewDialog::zoomTo100);
    if (auto* bar = findChild<QToolBar*>())
        bar->addAction(zoom);
    else
        addAction(zoom);
}

QPrintPreviewWidget* ReportPreviewDialog::previewWidget() const { return findChild<QPrintPreviewWidget*>(); }

void ReportPreviewDialog::zoomTo100() {
    QPrintPreviewWidget* w = previewWidget();
    if (!w) return;
    // Through the dialog's own zoom box, so that the box shows the zoom in use and the
    // fit buttons come up; without the box, on the preview alone.
    if (auto* box = findChild<QComboBox*>(); box && box->lineEdit()) {
        box->setEditText(QStringLiteral("100%"));
        emit box->lineEdit()->editingFinished();
    }
    if (w->zoomMode() != QPrintPreviewWidget::CustomZoom || w->zoomFactor() != 1.0) {
        w->setZoomMode(QPrintPreviewWidget::CustomZoom);
        w->setZoomFactor(1.0);
    }
    // The reader starts at the top of the first page.
    if (auto* view = w->findChild<QGraphicsView*>()) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    }
}

void ReportPreviewDialog::showEvent(QShowEvent* event) {
    QPrintPreviewDialog::showEvent(event);
    zoomTo100();
}

namespace {

class DialogPreview : public PreviewService {
public:
    void preview(const LaidOutReport& report, QWidget* parent) override {
        ReportPreviewDialog dialog(report, parent);
        dialog.exec();
    }
};

PreviewService* g_service = nullptr;

}  // namespace

void setPreviewService(PreviewService* service) { g_service = service; }

PreviewService& previewService() {
    static DialogPreview real;
    return g_service ? *g_service : real;
}

void ZoomPreviewTo100(QTimer* timer) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        for (QAction* a : w->findChildren<QAction*>(QString::fromLatin1(ReportPreviewDialog::kZoom100))) a->trigger();
    }
    if (timer) timer->stop();
}

}  // namespace reports
