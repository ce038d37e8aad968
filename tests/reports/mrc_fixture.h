#pragma once
// The report fixture with Texas counties worked by one mobile station, for the MRC
// cards, and the station row the cards print.
#include "report_fixture.h"
#include "reports/mrc_cards.h"

#include <functional>

namespace reportstest {

class MrcFixture : public ReportFixture {
protected:
    void SetUp() override;

    // Works Texas counties 1 to n (in county order): QSO i (1-based) with callOf(i),
    // date "dd/01/2023" from i, band bandOf(i) (default "20"), mode "SSB", RST "59".
    void work(int n, const std::function<QString(int)>& callOf,
              const std::function<QString(int)>& bandOf = {}) const;
    // The choice of the panel's call search on the all-states tab, with the station row.
    reports::MrcChoice mrcChoice(const QString& search) const;
};

}  // namespace reportstest
