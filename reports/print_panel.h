#pragma once
// The print panel's own rules, as plain functions the panel calls: the set of counties
// its grid shows, the count line above the grid, and the names of the text exports.
#include "reports/report_choice.h"

#include <QString>

namespace reports {

// The panel's county set for a state tab (empty code: all states) and status option,
// ordered by county, or on the all-states tab by state and county unless the
// modify panel is the one showing.
SqlText countySetQuery(const QString& stateCode, StatusFilter status, bool modifyPanel = false);
// How many counties that set holds. Throws core::DbError when the query fails.
int countySetCount(const QString& connection, const QString& stateCode, StatusFilter status);

// The count line `labTIPOcty` for n counties.
QString countLineText(bool allStatesPage, const QString& stateCaption, StatusFilter status, int n);

// The text export's file name: "Cty_" + call on the all-states tab, else call + state
// name; then "_Conf", "_Work" or "_NConf" for a status option, and ".TXT". A character
// that cannot stand in a file name ("/" in "K1ABC/4") becomes "_".
QString exportFileName(const ReportChoice& choice);
// The export's path in the program's folder: FILETXT/ + exportFileName().
QString exportFilePath(const ReportChoice& choice);
// The export folder, FILETXT in the program's folder.
QString exportFolder();

}  // namespace reports
