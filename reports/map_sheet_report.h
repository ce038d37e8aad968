#pragma once
// The map sheet `repmap`: the outline map of one state over the list of its counties
// that the print panel selected, in six columns.
#include "datasets/static_table.h"
#include "reportengine/data_source.h"
#include "reports/report_choice.h"
#include "reportengine/report_layout.h"

#include <QImage>
#include <QString>

namespace reports {

class Trepmap {
public:
    // The design's page length in pixels, from which the bottom margin of a short
    // list is measured.
    static constexpr int kReportHeight = 1123;
    // The design's title band width: the map is centred in it.
    static constexpr int kTitleWidth = 718;
    static constexpr int kLineHeight = 18;
    // From this many counties on, the page keeps its 10 mm bottom margin.
    static constexpr int kFullPageCounties = 144;

    // Reads the database through the named connection when laid out. The choice names
    // a state tab and the status option.
    Trepmap(ReportChoice choice, QString connection);
    Trepmap(const Trepmap&) = delete;
    Trepmap& operator=(const Trepmap&) = delete;

    Report& report() { return report_; }
    // Throws std::runtime_error (or core::DbError) when the map or the counties cannot
    // be read or MAPS/pass.bmp cannot be written.
    LaidOutReport layOut();

private:
    void QuickRepBeforePrint();

    ReportChoice choice_;
    QString connection_;
    core::StaticTable counties_;
    DataSetSource countySource_{counties_};
    Report report_;
    Band* title_ = nullptr;
    Band* detail_ = nullptr;
};

// The bottom margin of the map sheet in millimetres for n listed counties under a
// title band of the given height in pixels: 10 mm from 144 counties on; below that
// the page ends after about n / 6 + 3 lines, so that the six columns fill evenly,
// but never less than 10 mm.
constexpr double kMapSheetMinBottomMargin = 10;
double mapSheetBottomMargin(int counties, double titleHeight);
// The map's left edge in the title band: centred, the division truncating, and not
// left of the band for a map wider than it.
int mapSheetPictureLeft(int pictureWidth);

}  // namespace reports
