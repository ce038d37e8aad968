#pragma once
// The preview window of a laid-out report (pages at 100 %, printing through the print
// dialog), the replaceable preview service the report commands go through, and the
// zoom that the logging window's one-shot timer applies to open previews.
#include "reportengine/report_layout.h"

#include <QPrintPreviewDialog>

class QPrintPreviewWidget;
class QTimer;

namespace reports {

class ReportPreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    // The object name of the preview's 100 % zoom action.
    static const char* const kZoom100;

    // Prints at the printer's full resolution.
    explicit ReportPreviewDialog(LaidOutReport report, QWidget* parent = nullptr);
    QPrintPreviewWidget* previewWidget() const;
    const LaidOutReport& report() const { return report_; }
    void zoomTo100();

protected:
    void showEvent(QShowEvent* event) override;

private:
    LaidOutReport report_;
};

// Shows a laid-out report to the user and returns when the preview is closed.
class PreviewService {
public:
    virtual ~PreviewService() = default;
    virtual void preview(const LaidOutReport& report, QWidget* parent) = 0;
};

// Installs a replacement (tests); nullptr restores the real preview window.
void setPreviewService(PreviewService* service);
PreviewService& previewService();

// Zooms every open report preview to 100 % through its "Zoom100" action and stops
// the given timer (which may be null).
void ZoomPreviewTo100(QTimer* timer);

}  // namespace reports
