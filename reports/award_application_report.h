#pragma once
// The award application `QuickReport14`: the application form with the station's data
// printed into its blanks, and the blank form `QuickReport15`.
#include "datasets/static_table.h"
#include "reportengine/data_source.h"
#include "reportengine/report_layout.h"

#include <QDate>
#include <QImage>
#include <QString>

namespace reports {

// What the logging window passes to the application form.
struct ApplicationChoice {
    QString awardLevel;  // the caption of the level button pressed: "USA-500"
    QDate printDate;     // invalid: today
};

// The application form's picture (699 x 896), with the blanks the reports fill.
QImage applicationFormPicture();

class TQuickReport14 {
public:
    // Reads INFO and WAS through the named connection when laid out.
    TQuickReport14(ApplicationChoice choice, QString connection);
    TQuickReport14(const TQuickReport14&) = delete;
    TQuickReport14& operator=(const TQuickReport14&) = delete;

    Report& report() { return report_; }
    // Throws core::DbError when the database cannot be read.
    LaidOutReport layOut();

private:
    void QuickRepBeforePrint();
    void TitleBand1BeforePrint(BandEvent& event);

    ApplicationChoice choice_;
    QString connection_;
    core::StaticTable info_;
    DataSetSource infoSource_{info_};
    Report report_;
};

class TQuickReport15 {
public:
    TQuickReport15();
    TQuickReport15(const TQuickReport15&) = delete;
    TQuickReport15& operator=(const TQuickReport15&) = delete;

    Report& report() { return report_; }
    LaidOutReport layOut();

private:
    Report report_;
};

}  // namespace reports
