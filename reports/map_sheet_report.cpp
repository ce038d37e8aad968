/*
 * Prints one state's outline map over its selected counties in six columns. The constructor lays
 * out an empty picture and caption. At print time the hook loads the state's map, writes it to a
 * BMP file, reloads and outlines it, and sizes the title band around it. It then opens the county
 * query and sets the bottom margin from the county count and title height.
 */
#include "reports/map_sheet_report.h"

#include "reports/print_panel.h"
#include "reports/state_map.h"
#include "resources/resources.h"

#include <QDir>
#include <algorithm>
#include <stdexcept>

namespace reports {

double mapSheetBottomMargin(int counties, double titleHeight) {
    if (counties >= Trepmap::kFullPageCounties) return kMapSheetMinBottomMargin;
    // E.g. 60 counties under a 400-pixel title: 13 lines, 1123 - 400 - 10 - 234 = 479 pixels, then
    // converted to millimetres.
    const int lines = counties / 6 + 3;
    // A tall map leaves no room for the short list's margin: the page keeps its own.
    return std::max(kMapSheetMinBottomMargin,
                    pixelsToMm(Trepmap::kReportHeight - titleHeight - 10 - lines * Trepmap::kLineHeight));
}

// E.g. a 501-pixel map: (718 - 501) / 2 = 108; a map wider than 718 gets 0.
int mapSheetPictureLeft(int pictureWidth) { return std::max(0, (Trepmap::kTitleWidth - pictureWidth) / 2); }

Trepmap::Trepmap(ReportChoice choice, QString connection)
    : choice_(std::move(choice)), connection_(std::move(connection)), counties_(connection_) {
    resources::init();
    report_.title = QStringLiteral("Map sheet");
    report_.page.columns = 6;
    report_.font = FontSpec::pixels(QStringLiteral("Arial"), 13);
    report_.printDate = choice_.printDate;
    report_.master = &countySource_;
    report_.beforePrint = [this] { QuickRepBeforePrint(); };

    title_ = &report_.addBand(BandKind::Title, QStringLiteral("TitleBand1"), 30);
    title_->picture(QStringLiteral("QRImage1"), QImage(), QRectF(), false);
    title_->label(QStringLiteral("QRLabel1"), QString(), 8, 0, FontSpec::pixels(QStringLiteral("Arial"), 16, true))
        .color = QColor(0x00, 0x00, 0xFF);

    detail_ = &report_.addBand(BandKind::Detail, QStringLiteral("QRBand1"), kLineHeight);
    detail_->dataField(QStringLiteral("QRDBText1"), countySource_, QStringLiteral("COUNTY"), 8, 1,
                       FontSpec::pixels(QStringLiteral("Arial"), 11))
        .geometry.setSize({110, 16});
}

LaidOutReport Trepmap::layOut() { return reports::layOut(report_); }

void Trepmap::QuickRepBeforePrint() {
    // The state's map goes through MAPS/pass.bmp, as the map window's plain map does.
    const QImage builtIn = resources::stateMap(choice_.stateCode);
    if (builtIn.isNull()) throw std::runtime_error("There is no map of the state " + choice_.stateCode.toStdString());
    const QString path = passMapPath();
    if (!builtIn.save(path, "BMP"))
        throw std::runtime_error("The map cannot be written:\r" + QDir::toNativeSeparators(path).toStdString());
    const QImage saved(path);
    if (saved.isNull())
        throw std::runtime_error("The map cannot be read:\r" + QDir::toNativeSeparators(path).toStdString());
    const QImage outline = outlineMap(saved);

    Item& image = title_->item(QStringLiteral("QRImage1"));
    image.picture = outline;
    image.geometry = QRectF(mapSheetPictureLeft(outline.width()), 0, outline.width(), outline.height());
    // The extra 30 pixels hold the caption, which is moved to the map's foot.
    title_->height = outline.height() + 30;
    Item& caption = title_->item(QStringLiteral("QRLabel1"));
    caption.geometry.moveTop(outline.height());
    caption.text = QStringLiteral("Map and Counties of ") + choice_.stateCaption;

    const SqlText q = countySetQuery(choice_.stateCode, choice_.status);
    counties_.close();
    counties_.setSql(q.sql, q.values);
    counties_.open();
    // Must follow both the title sizing and the query's open, since the margin reads the title
    // height and the record count.
    report_.page.bottomMargin = mapSheetBottomMargin(counties_.recordCount(), title_->height);
}

}  // namespace reports
