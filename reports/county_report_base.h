#pragma once
// What the county list and the log sheet share: the status marks of a county line,
// the percentages and legend of the title, and a report over the states of WAS with
// one group per state and the state's counties as its sub-detail.
#include "datasets/static_table.h"
#include "reportengine/data_source.h"
#include "reports/report_choice.h"
#include "reportengine/report_layout.h"

#include <QColor>
#include <QString>

namespace reports {

namespace colours {
inline const QColor green{0x00, 0xCA, 0x00};
inline const QColor red{0xFF, 0x00, 0x00};
inline const QColor grey{0x62, 0x62, 0x62};
inline const QColor navy{0x00, 0x00, 0x80};
inline const QColor blue{0x00, 0x00, 0xFF};
}  // namespace colours

// How a county line shows the county's status: the colour of its name and the letter
// after it (empty: no letter printed).
struct CountyMark {
    QString letter;
    QColor color;
};
CountyMark countyMark(const QString& w, const QString& eqsl, const QString& lotw, bool lotwValid);

// x of total as a percentage with two decimals (rounded to four significant digits
// first); "0.00" when the total is 0. The decimal separator is the user's.
QString percentText(int value, int total);

// The legend's letter line.
QString legendText(bool lotwValid);

class CountyReportBase {
public:
    virtual ~CountyReportBase();
    CountyReportBase(const CountyReportBase&) = delete;
    CountyReportBase& operator=(const CountyReportBase&) = delete;

    Report& report() { return report_; }
    const ReportChoice& choice() const { return choice_; }
    LaidOutReport layOut();

protected:
    enum class Kind { CountyList, LogSheet };

    // The parts in which the two designs differ.
    struct Design {
        PageSetup page;
        FontSpec base;
        QColor titleColour;
        FontSpec memoFont;
        QColor memoBackground;
        QString letterLabel;  // the legend's letter line
        QString lotwSwatch;   // grey swatch of the "not valid" line
        QString lotwLabel;
        FontSpec stateFont;
        double lineHeight = 16;
    };
    static Design designOf(Kind kind);

    CountyReportBase(Kind kind, ReportChoice choice, QString connection);
    // Builds the bands; the derived report adds its county line and group footer items.
    void build();
    // The counties of one state for the sub-detail, by the status filter.
    SqlText countyQuery(const QString& sigla) const;
    // The line of the title memo.
    virtual QString titleLine() const = 0;
    // Adds the items of the county line (`QRDBText2`, `QRLeqsl`, `QRDBText1`, ...).
    virtual void buildCountyLine(Band& band) = 0;
    // What only one report does before each county line.
    virtual void countyLineBeforePrint(Band& band) = 0;

    // The state's totals under its counties.
    void buildGroupFooter(Band& band);

    void QuickRepBeforePrint();
    void TitleBand2BeforePrint(BandEvent& event);
    void QRGroup1BeforePrint(BandEvent& event);
    void QRSubDetail1BeforePrint(BandEvent& event);

    ReportChoice choice_;
    QString connection_;
    core::StaticTable was_;
    core::StaticTable counties_;
    DataSetSource wasSource_{was_};
    DataSetSource countySource_{counties_};
    Report report_;
    Band* title_ = nullptr;
    Band* group_ = nullptr;
    Band* countyBand_ = nullptr;
    Band* groupFooter_ = nullptr;
    Band* pageFooter_ = nullptr;
    Kind kind_;
    Design design_;
};

}  // namespace reports
