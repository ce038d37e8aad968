#include "reportengine/text_export.h"

#include <QStringConverter>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace reports {

namespace {

// One typographic point in tenths of a millimetre: the size of a cell per point of the font.
constexpr double kCellPerPoint = 127.0 / 36.0;
// Horizontal positions are spread by this factor before they become columns.
constexpr double kColumnFactor = 1.7;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

TextExportWrite& textExportWrite() {
    static TextExportWrite write = [](int fd, const char* data, unsigned long size) -> long { return ::write(fd, data, size); };
    return write;
}

long long roundHalfEven(double value) {
    const double low = std::floor(value);
    const double rest = value - low;
    long long r = static_cast<long long>(low);
    if (rest > 0.5 || (rest == 0.5 && (r % 2) != 0)) ++r;
    return r;
}

TQRAsciiExportFilter::TQRAsciiExportFilter(QString fileName) : fileName_(std::move(fileName)) {}

TQRAsciiExportFilter::~TQRAsciiExportFilter() {
    if (file_) file_->cancelWriting();
}

bool TQRAsciiExportFilter::Start(double /*pageWidth*/, double pageHeight, const FontSpec& font) {
    file_ = std::make_unique<QSaveFile>(fileName_);
    // Unbuffered: each page goes to the disk as it is written, so that a disk that
    // fills up is told with the system's reason.
    failed_ = !file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (failed_) error_ = file_->errorString();
    charHeight_ = font.pointSize * kCellPerPoint;
    charWidth_ = charHeight_;
    lineCount_ = charHeight_ > 0 ? static_cast<int>(roundHalfEven(pageHeight / charHeight_)) : 0;
    lines_.assign(static_cast<size_t>(std::max(lineCount_, 0)), QString());
    return !failed_;
}

void TQRAsciiExportFilter::NewPage() { lines_.assign(static_cast<size_t>(std::max(lineCount_, 0)), QString()); }

void TQRAsciiExportFilter::TextOut(double x, double y, const FontSpec& /*font*/, const QColor& /*background*/,
                                   Qt::Alignment alignment, const QString& text) {
    if (charWidth_ <= 0) return;
    double col = x / charWidth_ * kColumnFactor;
    const double row = y / charHeight_;
    if (alignment & Qt::AlignRight) col -= text.size();
    // Every row is kept, also below the page's last line; nothing stands above the first.
    const long long r = std::max<long long>(0, roundHalfEven(row));
    if (static_cast<size_t>(r) >= lines_.size()) lines_.resize(static_cast<size_t>(r) + 1);
    QString& line = lines_[static_cast<size_t>(r)];

    const long long c = roundHalfEven(col);
    if (col > line.size() && c > line.size())
        line.append(QString(static_cast<qsizetype>(c - line.size()), QLatin1Char(' ')));
    // The text overwrites what stands at 1-based position c onwards.
    if (c >= 1 && c <= line.size()) line.remove(static_cast<qsizetype>(c - 1), text.size());
    const qsizetype at = c < 1 ? 0 : std::min<qsizetype>(static_cast<qsizetype>(c - 1), line.size());
    line.insert(at, text);
}

void TQRAsciiExportFilter::EndPage() {
    if (failed_ || !file_) return;
    QByteArray out;
    for (const QString& line : lines_) {
        if (line.isEmpty()) continue;
        out += line.toUtf8();
        out += "\r\n";
    }
    // A write the system cuts short (the disk filling up) is followed by one for the
    // rest, which fails with the system's reason, such as "No space left on device".
    for (qsizetype done = 0; done < out.size();) {
        const long n = textExportWrite()(file_->handle(), out.constData() + done, static_cast<unsigned long>(out.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            error_ = systemReason(n < 0 ? errno : EIO);
            return;
        }
        done += n;
    }
}

bool TQRAsciiExportFilter::Finish() {
    if (!file_) return false;
    if (failed_) {
        file_->cancelWriting();
        file_.reset();
        return false;
    }
    // On the disk before it takes the old file's place: a disk that only now finds it has
    // no room says so here.
    if (::fsync(file_->handle()) != 0 && errno != EINVAL) {
        error_ = systemReason(errno);
        file_->cancelWriting();
        file_.reset();
        return false;
    }
    const bool ok = file_->commit();
    if (!ok) error_ = file_->errorString();
    file_.reset();
    return ok;
}

bool exportText(const LaidOutReport& report, TQRAsciiExportFilter& filter) {
    // The engine hands the filter tenths of a millimetre.
    constexpr double k = 10.0;
    if (!filter.Start(report.page.pageWidth() * k, report.page.pageHeight() * k, report.font)) {
        filter.Finish();
        return false;
    }
    for (const LaidOutPage& page : report.pages) {
        filter.NewPage();
        for (const PlacedItem& i : page.items) {
            if (i.kind != PlacedItem::Kind::Text || i.text.isEmpty()) continue;
            const bool right = i.alignment & Qt::AlignRight;
            const double x = (right ? i.rect.right() : i.rect.left()) * k;
            const QStringList lines = i.multiLine ? i.text.split(QLatin1Char('\n')) : QStringList{i.text};
            const double step = i.font.pointSize * kCellPerPoint;
            for (int n = 0; n < lines.size(); ++n)
                if (!lines[n].isEmpty())
                    filter.TextOut(x, i.rect.top() * k + n * step, i.font, i.background, i.alignment, lines[n]);
        }
        filter.EndPage();
    }
    return filter.Finish();
}

}  // namespace reports
