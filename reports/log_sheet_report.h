#pragma once
// The log sheet `Replog`: the chosen counties state by state in two columns with
// their QSO (call, city, band, mode, date). Its text layout is the one column with
// spread-out fields that the plain-text export writes.
#include "reports/county_report_base.h"

namespace reports {

enum class LogSheetLayout { Print, Text };

class TReplog : public CountyReportBase {
public:
    // Reads the database through the named connection when laid out.
    TReplog(ReportChoice choice, QString connection, LogSheetLayout layout = LogSheetLayout::Print);

protected:
    QString titleLine() const override;
    void buildCountyLine(Band& band) override;
    void countyLineBeforePrint(Band& band) override;

private:
    void useTextLayout();
};

// The point size of a county name on the log sheet: 8, 7 above 12 characters, 6 above 15.
double logSheetCountyPoints(const QString& county);

}  // namespace reports
