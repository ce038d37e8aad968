#pragma once
// What the print panel's buttons run: the previews of the county list, the log sheet
// and the map sheet, and the log sheet's text export; and the award application
// forms of the awards panel; the MRC cards. Each lays its report out from its own queries, so the
// logging window's shared data sets stay as they were.
#include "reports/award_application_report.h"
#include "reports/mrc_cards.h"
#include "reports/report_choice.h"

#include <QString>
#include <functional>

class QWidget;

namespace reports {

// The panel's report kinds: `Rlog`, `RMAP`, `Rupd`, `Rrmc`.
enum class ReportKind { LogSheet, Maps, CountyList, Mrc };

// Runs when a preview has closed, after a warning and after an error: the logging
// window restarts its clock there.
using AfterPreview = std::function<void()>;

// Lays the report out and previews it. Errors are shown in an error box over parent.
// afterPreview runs in every case. False when the report could not be laid out.
bool previewCountyList(const ReportChoice& choice, const QString& connection, QWidget* parent,
                       const AfterPreview& afterPreview);
bool previewLogSheet(const ReportChoice& choice, const QString& connection, QWidget* parent,
                     const AfterPreview& afterPreview);
// The state's outline map over its counties; the state and status come from choice.
bool previewMapSheet(const ReportChoice& choice, const QString& connection, QWidget* parent,
                     const AfterPreview& afterPreview);
// The Preview button for the county list, the log sheet and the map sheet (on the
// all-states tab only a warning); the MRC cards go through previewMrcCards().
// afterPreview runs in every case.
void previewReport(ReportKind kind, const ReportChoice& choice, const QString& connection, QWidget* parent,
                   const AfterPreview& afterPreview);

struct ExportResult {
    bool ok = false;
    QString path;   // the file written (or that could not be written)
    QString error;  // why it failed
};

// "Save as .TXT": writes the log sheet as text into FILETXT (created when missing),
// replacing a file of the same name. On success openFolder (when given) is called
// with the folder; on failure nothing is changed and an error box says why.
ExportResult exportLogSheetText(const ReportChoice& choice, const QString& connection, QWidget* parent,
                                const std::function<void(const QString& folder)>& openFolder);

// An award level's application form with the station's data ("USA-500" buttons).
bool previewApplicationForm(const ApplicationChoice& choice, const QString& connection, QWidget* parent);

// Prints on a printer the user picks; false when the user cancels or printing fails.
using PrintWithDialog = std::function<bool(const LaidOutReport& report, QWidget* parent)>;
// "Print empty Application Form": the blank form through the printer dialog (print;
// when empty, the program's printer dialog).
bool printEmptyApplicationForm(QWidget* parent, const PrintWithDialog& print = {});

// The panel's "MRC position" options: `A4left`, `A4Vleft`, `A4right`, `AsJPG`.
enum class MrcPosition { HorizontalLeft, Vertical, HorizontalRight, Bitmap };

// The MRC cards of the QSOs that choice selects: previews the card layout of the
// position (`TQuickReport18`, `TQuickReport19`, `TQuickReport20`), or for Bitmap shows
// the card window. Errors are shown in an error box over parent; afterPreview runs
// in every case. False when the cards could not be laid out.
bool previewMrcCards(MrcPosition position, const MrcChoice& choice, const QString& connection, QWidget* parent,
                     const AfterPreview& afterPreview);
// The card window `TForm21`, shown modally over parent until it is closed; its Print
// goes through print (when empty, the program's printer dialog). afterClose runs when
// it has closed.
void showMrcCardWindow(const MrcChoice& choice, const QString& connection, QWidget* parent,
                       const AfterPreview& afterClose = {}, const PrintWithDialog& print = {});

}  // namespace reports
