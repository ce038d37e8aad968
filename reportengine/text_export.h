#pragma once
// The plain-text export: the printed text items of a laid-out report are set on a
// grid of character cells, one page at a time, and the rows that received text are
// written to a UTF-8 file.
#include "reportengine/report_layout.h"

#include <QColor>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace reports {

// Rounds to the nearest integer, halves to the even neighbour.
long long roundHalfEven(double value);

// Positions are in tenths of a millimetre. The file is replaced only when the whole
// export succeeds; a failed export leaves an existing file as it was.
class TQRAsciiExportFilter {
public:
    explicit TQRAsciiExportFilter(QString fileName);
    ~TQRAsciiExportFilter();

    static QString description() { return QStringLiteral("Text export (ASCII) filter"); }
    static QString extension() { return QStringLiteral("TXT"); }
    static QString filterName() { return QStringLiteral("Text file"); }

    // Opens the output and sizes the cells by the font; false when the file cannot be created.
    bool Start(double pageWidth, double pageHeight, const FontSpec& font);
    void NewPage();
    void TextOut(double x, double y, const FontSpec& font, const QColor& background, Qt::Alignment alignment,
                 const QString& text);
    void EndPage();
    // Writes the file; false when it could not be written.
    bool Finish();

    QString fileName() const { return fileName_; }
    QString errorString() const { return error_; }
    int lineCount() const { return lineCount_; }
    double characterWidth() const { return charWidth_; }
    double characterHeight() const { return charHeight_; }

private:
    QString fileName_;
    std::unique_ptr<QSaveFile> file_;
    int lineCount_ = 0;
    std::vector<QString> lines_;
    double charWidth_ = 0;
    double charHeight_ = 0;
    QString error_;
    bool failed_ = false;
};

// How the filter writes its bytes: write(2) itself, which tests replace by one that
// fails as a full disk does (fewer bytes, then -1 with errno set).
using TextExportWrite = std::function<long(int fd, const char* data, unsigned long size)>;
TextExportWrite& textExportWrite();

// Runs a laid-out report through the filter: Start, then per page NewPage, one
// TextOut for each text (one per line of a memo) and EndPage, then Finish. Pictures and
// shapes are not exported. False when the file could not be written (see errorString()).
bool exportText(const LaidOutReport& report, TQRAsciiExportFilter& filter);

}  // namespace reports
