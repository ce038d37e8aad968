/*
 * Runs the print panel's and awards panel's commands: report previews, the blank form print, the
 * MRC cards and the log sheet's text export. Every preview goes through one template that builds
 * the layout class named by its type under a wait cursor, turns any std::exception into an error
 * box, and only then hands the laid-out pages to the shared preview service. An AfterGuard made
 * first runs the caller's callback on every way out, early returns included. The text export uses
 * the same cursor and error handling, but writes a file and reports through ExportResult.
 */
#include "reports/report_commands.h"

#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/message_dialog.h"
#include "reports/county_list_report.h"
#include "reports/log_sheet_report.h"
#include "reports/map_sheet_report.h"
#include "reports/mrc_card_reports.h"
#include "reports/mrc_card_window.h"
#include "reports/print_panel.h"
#include "reportengine/report_painter.h"
#include "reportengine/report_preview.h"
#include "reportengine/text_export.h"

#include <QApplication>
#include <QDir>
#include <exception>

namespace reports {

namespace {

// The hour-glass while a report is being made.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    // Can be called early so that an error box shows with the normal cursor; the flag keeps the
    // destructor from restoring a second time.
    void restore() {
        if (active_) QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

// Runs afterPreview when it goes out of scope, however the preview ended.
class AfterGuard {
public:
    explicit AfterGuard(const AfterPreview& f) : f_(f) {}
    ~AfterGuard() {
        if (f_) f_();
    }

private:
    // Held by reference: the function object passed in must stay alive until the guard is
    // destroyed.
    const AfterPreview& f_;
};

// A failure as a user reads it: a refusal of the database in words, without its statement.
QString failureText(const std::exception& e, const QString& notDone) {
    // A core::DbError is put in words, with notDone naming what was left undone; any other
    // exception shows its what() text as it stands.
    if (const auto* refused = dynamic_cast<const core::DbError*>(&e)) return core::dbErrorInWords(*refused, notDone);
    return QString::fromStdString(e.what());
}

void showError(const QString& text, QWidget* parent) {
    core::MessageDlgCentered(text, core::mtError, {core::mbOK}, core::mbOK, 0, parent);
}

template <typename Layout, typename Choice>
bool preview(const Choice& choice, const QString& connection, QWidget* parent, const AfterPreview& after) {
    // Made before anything else, so afterPreview runs after the preview closes and also on the
    // early return when the layout throws.
    AfterGuard guard(after);
    LaidOutReport pages;
    {
        // The inner scope ends the wait cursor once the pages are laid out, before the preview
        // window opens.
        WaitCursor wait;
        try {
            Layout layout(choice, connection);
            pages = layout.layOut();
        } catch (const std::exception& e) {
            // Restored before the error box so the hour-glass is not shown over it; the end of the
            // scope then does nothing more.
            wait.restore();
            showError(failureText(e, QStringLiteral("the report was not made")), parent);
            return false;
        }
    }
    previewService().preview(pages, parent);
    return true;
}

}  // namespace

bool previewCountyList(const ReportChoice& choice, const QString& connection, QWidget* parent,
                       const AfterPreview& afterPreview) {
    return preview<TReport1>(choice, connection, parent, afterPreview);
}

bool previewLogSheet(const ReportChoice& choice, const QString& connection, QWidget* parent,
                     const AfterPreview& afterPreview) {
    return preview<TReplog>(choice, connection, parent, afterPreview);
}

bool previewMapSheet(const ReportChoice& choice, const QString& connection, QWidget* parent,
                     const AfterPreview& afterPreview) {
    return preview<Trepmap>(choice, connection, parent, afterPreview);
}

void previewReport(ReportKind kind, const ReportChoice& choice, const QString& connection, QWidget* parent,
                   const AfterPreview& afterPreview) {
    switch (kind) {
        case ReportKind::CountyList: previewCountyList(choice, connection, parent, afterPreview); return;
        case ReportKind::LogSheet: previewLogSheet(choice, connection, parent, afterPreview); return;
        case ReportKind::Maps:
            // Only a state tab has a map. On the all-states tab the warning is shown and control
            // falls through to call afterPreview directly, since no guard was made on this path.
            if (!choice.allStatesPage()) {
                previewMapSheet(choice, connection, parent, afterPreview);
                return;
            }
            core::MessageDlgCentered(QStringLiteral("     Select a State!     "), core::mtWarning, {core::mbOK},
                                     core::mbOK, 0, parent);
            break;
        // MRC cards are not previewed here (previewMrcCards handles them); only afterPreview runs.
        case ReportKind::Mrc: break;
    }
    if (afterPreview) afterPreview();
}

bool previewApplicationForm(const ApplicationChoice& choice, const QString& connection, QWidget* parent) {
    return preview<TQuickReport14>(choice, connection, parent, AfterPreview());
}

bool printEmptyApplicationForm(QWidget* parent, const PrintWithDialog& print) {
    TQuickReport15 form;
    const LaidOutReport pages = form.layOut();
    // An empty print falls back to the program's printer dialog; the result is whatever that
    // printing path returns.
    return print ? print(pages, parent) : printWithDialog(pages, parent);
}

bool previewMrcCards(MrcPosition position, const MrcChoice& choice, const QString& connection, QWidget* parent,
                     const AfterPreview& afterPreview) {
    switch (position) {
        case MrcPosition::HorizontalLeft: return preview<TQuickReport18>(choice, connection, parent, afterPreview);
        case MrcPosition::Vertical: return preview<TQuickReport19>(choice, connection, parent, afterPreview);
        case MrcPosition::HorizontalRight: return preview<TQuickReport20>(choice, connection, parent, afterPreview);
        // Bitmap has no layout class: it opens the card window, which gets afterPreview as its
        // afterClose, and counts as success.
        case MrcPosition::Bitmap: break;
    }
    showMrcCardWindow(choice, connection, parent, afterPreview);
    return true;
}

void showMrcCardWindow(const MrcChoice& choice, const QString& connection, QWidget* parent,
                       const AfterPreview& afterClose, const PrintWithDialog& print) {
    // The guard runs afterClose once the modal exec() returns, or during unwinding if building the
    // window throws.
    AfterGuard guard(afterClose);
    TForm21 window(choice, connection, parent, print);
    window.exec();
}

ExportResult exportLogSheetText(const ReportChoice& choice, const QString& connection, QWidget* parent,
                                const std::function<void(const QString& folder)>& openFolder) {
    ExportResult result;
    WaitCursor wait;
    try {
        const QString folder = exportFolder();
        // mkpath also succeeds when the folder already exists; on failure the folder itself is
        // reported as the path.
        if (!QDir().mkpath(folder)) {
            result.path = folder;
            result.error = QStringLiteral("The folder cannot be created.");
        } else {
            result.path = exportFilePath(choice);
            // The Text layout of the log sheet is used, not the printed one.
            TReplog layout(choice, connection, LogSheetLayout::Text);
            const LaidOutReport pages = layout.layOut();
            TQRAsciiExportFilter filter(result.path);
            result.ok = exportText(pages, filter);
            if (!result.ok) result.error = filter.errorString();
        }
    } catch (const std::exception& e) {
        result.ok = false;
        // An empty notDone is passed, as the error box below already says the file could not be
        // written.
        result.error = failureText(e, QString());
    }
    // Restored before the error box; the destructor at return then has nothing to undo.
    wait.restore();
    if (!result.ok) {
        showError(QStringLiteral("The text file could not be written:\r") + QDir::toNativeSeparators(result.path)
                      + QStringLiteral("\r") + result.error,
                  parent);
        return result;
    }
    // Called with the folder, not the file, and only after a successful write.
    if (openFolder) openFolder(exportFolder());
    return result;
}

}  // namespace reports
