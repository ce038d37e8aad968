#pragma once
// The banded MRC cards: one card per page, eight QSOs of the selected station to a
// card, at the left of a 210 x 100 mm page (`TQuickReport18`), on a 148 x 105 mm page
// (`TQuickReport19`) or at the right of the 210 x 100 mm page (`TQuickReport20`).
#include "datasets/static_table.h"
#include "reportengine/data_source.h"
#include "reports/mrc_cards.h"
#include "reportengine/report_layout.h"

#include <QImage>
#include <QString>
#include <cstdint>

namespace reports {

// The card's heading (491 x 97): title, the blanks of both calls and of the member
// numbers, and the column heads over the QSO lines.
QImage mrcHeadingPicture();

class MrcCardReport {
public:
    virtual ~MrcCardReport();
    MrcCardReport(const MrcCardReport&) = delete;
    MrcCardReport& operator=(const MrcCardReport&) = delete;

    Report& report() { return report_; }
    // Throws core::DbError when the database cannot be read.
    LaidOutReport layOut();

protected:
    // The card's items stand `shift` pixels right of their design places.
    MrcCardReport(MrcChoice choice, QString connection, const PageSetup& page, double shift);

private:
    void QuickRepBeforePrint();
    void DetailBand1BeforePrint(BandEvent& event);

    MrcChoice choice_;
    QString connection_;
    core::StaticTable rows_;
    DataSetSource source_{rows_};
    Report report_;
    std::uint8_t CardRow = 0;
};

class TQuickReport18 : public MrcCardReport {
public:
    TQuickReport18(MrcChoice choice, QString connection);
};

class TQuickReport19 : public MrcCardReport {
public:
    TQuickReport19(MrcChoice choice, QString connection);
};

class TQuickReport20 : public MrcCardReport {
public:
    TQuickReport20(MrcChoice choice, QString connection);
};

}  // namespace reports
