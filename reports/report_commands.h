#pragma once
// What the print panel's buttons run: the previews of the county list and the log
// sheet and the log sheet's text export. Each lays its report out from its own
// queries, so the logging window's shared data sets stay as they were.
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
// The Preview button for the county list, the log sheet and the map sheet's warning
// on the all-states tab; the map sheet and the cards are previewed by their own
// windows. afterPreview runs in every case.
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

}  // namespace reports
