#include "adif/import_input.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace adif {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

QString unreadableEncoding(QByteArrayView b) {
    const auto at = [&b](qsizetype i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : -1; };
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) return QStringLiteral("UTF-32, little-endian");
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return QStringLiteral("UTF-32, big-endian");
    if (at(0) == 0xFF && at(1) == 0xFE) return QStringLiteral("UTF-16, little-endian");
    if (at(0) == 0xFE && at(1) == 0xFF) return QStringLiteral("UTF-16, big-endian");
    // Without a byte-order mark: a text in one byte per character has no NUL among
    // its first characters, one in UTF-16 has one in every other byte.
    if (at(0) > 0 && at(1) == 0) return QStringLiteral("UTF-16, little-endian");
    if (at(0) == 0 && at(1) > 0) return QStringLiteral("UTF-16, big-endian");
    return {};
}

QString fileChangedText(const QString& path, const QString& consequence) {
    return QStringLiteral("The file %1 changed while it was being read (another program shortened or rewrote it). %2")
        .arg(shown(path), consequence);
}

AdifFile::Opened AdifFile::open(QFile& file, const QString& path) {
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Cannot read %1: %2").arg(shown(path), file.errorString()));
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        throw ImportError(QStringLiteral("Cannot read %1: %2").arg(shown(path), QString::fromLocal8Bit(std::strerror(errno))));
    return Opened{st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, S_ISREG(st.st_mode)};
}

AdifFile::AdifFile(const QString& path, const FileReading& reading)
    : path_(path), file_(path), opened_(open(file_, path)), pieceRead_(reading.pieceRead) {
    qint64 size = opened_.size;
    if (!opened_.plain) {
        // Not a plain file: read as it comes, whole.
        whole_ = file_.readAll();
        if (file_.error() != QFileDevice::NoError)
            throw ImportError(QStringLiteral("Cannot read %1: %2").arg(shown(path), file_.errorString()));
        size = whole_.size();
    }
    readInPieces(size, reading.piece, reading.window);
    const QByteArrayView beginning = view(0, 4);
    if (changed()) throw ImportError(fileChangedText(path, QString()).trimmed());
    const QString encoding = unreadableEncoding(beginning);
    if (!encoding.isEmpty())
        throw ImportError(QStringLiteral("The file %1 is written in %2: it cannot be imported. Export it again as "
                                         "UTF-8 or ASCII text.")
                              .arg(shown(path), encoding));
}

bool AdifFile::stillAsOpened() const {
    struct stat st {};
    return ::fstat(file_.handle(), &st) == 0 && st.st_size == opened_.size &&
           qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == opened_.modified;
}

qint64 AdifFile::readAt(qint64 offset, char* to, qint64 count) {
    if (!opened_.plain) {
        const qint64 n = std::clamp<qint64>(whole_.size() - offset, 0, count);
        std::memcpy(to, whole_.constData() + offset, static_cast<size_t>(n));
        return n;
    }
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(file_.handle(), to + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    // What was read counts only when the file is still the one that was opened.
    if (!stillAsOpened()) return -1;
    if (pieceRead_) pieceRead_(offset + done);
    return done;
}

qsizetype indexOfNoCase(AdifSource& text, const char* what) {
    const qsizetype length = qstrlen(what);
    const char lower = static_cast<char>(QChar::toLower(static_cast<char16_t>(what[0])));
    const char upper = static_cast<char>(QChar::toUpper(static_cast<char16_t>(what[0])));
    for (qsizetype at = 0;;) {
        text.keepFrom(at);
        QByteArrayView piece = text.viewAhead(at);
        if (piece.size() < length) piece = text.view(at, length);
        if (piece.size() < length) return -1;
        const char* d = piece.data();
        const char* end = d + piece.size();
        const char* p = d;
        for (;; ++p) {
            const char* lo = static_cast<const char*>(std::memchr(p, lower, static_cast<size_t>(end - p)));
            const char* up = upper == lower ? nullptr : static_cast<const char*>(std::memchr(p, upper, static_cast<size_t>(end - p)));
            p = !lo ? up : !up ? lo : std::min(lo, up);
            // A text that may run on past the piece is looked at again in the next one.
            if (!p || end - p < length) break;
            if (qstrnicmp(p, what, length) == 0) return at + (p - d);
        }
        at += (p ? p : end) - d;
    }
}

qsizetype indexOfNoCase(const QByteArray& data, const char* what) {
    AdifSource text(data);
    return indexOfNoCase(text, what);
}

qsizetype LineCounter::linesTo(qsizetype offset) {
    offset = std::min(offset, text_.size());
    while (counted_ < offset) {
        QByteArrayView piece = text_.viewAhead(counted_);
        if (piece.isEmpty()) break;
        if (piece.size() > offset - counted_) piece = piece.first(offset - counted_);
        breaks_ += std::count(piece.begin(), piece.end(), '\n');
        counted_ += piece.size();
    }
    return counted_ > 0 && text_.byte(counted_ - 1) != '\n' ? breaks_ + 1 : breaks_;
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
