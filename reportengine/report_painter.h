#pragma once
// The painting back end: laid-out pages drawn with QPainter on a printer, a PDF
// file or the preview.
#include "reportengine/report_layout.h"

#include <QString>

class QPainter;
class QPrinter;
class QWidget;
class QFont;

namespace reports {

QFont toQFont(const FontSpec& spec);
// The width of a text in a font, in layout pixels.
double textWidth(const FontSpec& font, const QString& text);
// Makes the item's font smaller, half a point at a time, until text fits the item's
// width (down to smallest points).
void fitFontToWidth(Item& item, const QString& text, double smallestPoints = 5);
// The same for a data field, with the text of its source's current row.
void fitFontToWidth(Item& item);
// Paints one page; the painter's device has the paper's top left at (0, 0).
void paintPage(QPainter& painter, const LaidOutPage& page);
// Gives the printer the report's paper and orientation, printing on the whole sheet.
void preparePrinter(QPrinter& printer, const LaidOutReport& report);
// Paints every page on a printer that preparePrinter() has set up; false when the
// printer cannot be started.
bool paintReport(QPrinter& printer, const LaidOutReport& report);
// Writes the report as a PDF file; false when the file cannot be written.
bool writePdf(const LaidOutReport& report, const QString& path);
// Asks for a printer with the print dialog and prints on it; false when cancelled
// or when printing could not start.
bool printWithDialog(const LaidOutReport& report, QWidget* parent);

}  // namespace reports
