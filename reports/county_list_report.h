#pragma once
// The county list `Report1`: every county of the chosen states in four columns, its
// name coloured by status, the letter of its confirmation and, on request, its call.
#include "reports/county_report_base.h"

namespace reports {

class TReport1 : public CountyReportBase {
public:
    // Reads the database through the named connection when laid out.
    TReport1(ReportChoice choice, QString connection);

protected:
    QString titleLine() const override;
    void buildCountyLine(Band& band) override;
    void countyLineBeforePrint(Band& band) override;
};

// The county list's title line for a choice.
QString countyListTitle(const ReportChoice& choice);

}  // namespace reports
