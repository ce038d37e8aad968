#include "adif/import_input.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace adif {

AdifFile::AdifFile(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file_.errorString()));
    const qint64 size = file_.size();
    if (size > 0) map_ = file_.map(0, size);
    if (map_) {
        data_ = QByteArray::fromRawData(reinterpret_cast<const char*>(map_), static_cast<qsizetype>(size));
        ::madvise(map_, static_cast<size_t>(size), MADV_SEQUENTIAL);
        return;
    }
    // Not a plain file (or an empty one): read as it comes.
    data_ = file_.readAll();
    if (file_.error() != QFileDevice::NoError)
        throw ImportError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file_.errorString()));
}

AdifFile::~AdifFile() {
    data_.clear();
    if (map_) file_.unmap(map_);
}

void AdifFile::release(qsizetype offset) {
    if (!map_) return;
    static const qsizetype page = static_cast<qsizetype>(::sysconf(_SC_PAGESIZE));
    const qsizetype end = std::min(offset, data_.size()) / page * page;
    // Giving back bytes before the last point means a new pass over the file, which
    // has touched its pages again from the beginning.
    const qsizetype from = end < released_ ? 0 : released_;
    if (end > from) ::madvise(map_ + from, static_cast<size_t>(end - from), MADV_DONTNEED);
    released_ = end;
}

qsizetype indexOfNoCase(const QByteArray& data, const char* text, const std::function<void(qsizetype)>& passed) {
    constexpr qsizetype kPiece = 8 << 20;
    const qsizetype length = qstrlen(text);
    const char* d = data.constData();
    const char* end = d + data.size();
    const char lower = static_cast<char>(QChar::toLower(static_cast<char16_t>(text[0])));
    const char upper = static_cast<char>(QChar::toUpper(static_cast<char16_t>(text[0])));
    const char* p = d;
    for (const char* piece = d; piece < end; piece += std::min<qsizetype>(kPiece, end - piece)) {
        const char* pieceEnd = piece + std::min<qsizetype>(kPiece, end - piece);
        for (; p < pieceEnd; ++p) {
            const char* lo = static_cast<const char*>(std::memchr(p, lower, static_cast<size_t>(pieceEnd - p)));
            const char* up = upper == lower ? nullptr : static_cast<const char*>(std::memchr(p, upper, static_cast<size_t>(pieceEnd - p)));
            p = !lo ? up : !up ? lo : std::min(lo, up);
            if (!p) {
                p = pieceEnd;
                break;
            }
            if (end - p < length) return -1;
            if (qstrnicmp(p, text, length) == 0) return p - d;
        }
        if (passed) passed(pieceEnd - d);
    }
    return -1;
}

qsizetype LineCounter::linesTo(qsizetype offset) {
    const char* d = data_.constData();
    breaks_ += std::count(d + counted_, d + offset, '\n');
    counted_ = offset;
    return offset > 0 && d[offset - 1] != '\n' ? breaks_ + 1 : breaks_;
}

ReadOptions takenConfirmations(const AdifFileSummary& summary, ReadOptions ticked,
                               const std::function<void(ConfirmationSource)>& tagMissing) {
    if (ticked.eqsl && !summary.eqslTag) {
        ticked.eqsl = false;
        if (tagMissing) tagMissing(ConfirmationSource::Eqsl);
    }
    if (ticked.lotw && !summary.lotwTag && !summary.lotwReport) {
        ticked.lotw = false;
        if (tagMissing) tagMissing(ConfirmationSource::Lotw);
    }
    return ticked;
}

}  // namespace adif
