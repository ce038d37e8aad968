#include "adif/import_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <memory>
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
    // its first characters; one in UTF-32 has three in every four bytes, one in UTF-16
    // one in every two, on the side its byte order puts them.
    if (at(0) > 0 && at(1) == 0 && at(2) == 0 && at(3) == 0) return QStringLiteral("UTF-32, little-endian");
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) > 0) return QStringLiteral("UTF-32, big-endian");
    if (at(0) > 0 && at(1) == 0) return QStringLiteral("UTF-16, little-endian");
    if (at(0) == 0 && at(1) > 0) return QStringLiteral("UTF-16, big-endian");
    return {};
}

QString fileChangedText(const QString& path, const QString& consequence) {
    return QStringLiteral("The file %1 changed while it was being read (another program shortened or rewrote it). %2")
        .arg(shown(path), consequence);
}

namespace {

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

// A fingerprint of bytes, to tell whether they are still the same when read again: four
// independent lanes of eight bytes, so that the reading's speed hardly changes.
quint64 fingerprint(const char* bytes, size_t size) {
    constexpr quint64 k = 0x9E3779B97F4A7C15ULL;
    quint64 lane[4] = {size, k, k * 3, k * 5};
    size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        for (int i = 0; i < 4; ++i) {
            quint64 word;
            std::memcpy(&word, bytes + at + 8 * i, 8);
            lane[i] = (lane[i] ^ word) * k;
            lane[i] ^= lane[i] >> 29;
        }
    }
    quint64 h = lane[0] ^ (lane[1] * 7) ^ (lane[2] * 11) ^ (lane[3] * 13);
    for (; at < size; ++at) h = (h ^ static_cast<unsigned char>(bytes[at])) * k;
    return h ^ (h >> 31);
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void cannotRead(const QString& path, const QString& why) {
    throw ImportError(QStringLiteral("Cannot read %1: %2").arg(shown(path), why));
}

// What a file that is not a regular file is, in words.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

QString notARegularFile(const QString& path, mode_t mode) {
    QString what = kindOf(mode);
    if (what.startsWith(QLatin1Char('a'))) what += QStringLiteral(", not a regular file");
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty()) return QStringLiteral("it is a link to %1, %2").arg(shown(target), what);
    }
    return QStringLiteral("it is ") + what;
}

}  // namespace

AdifFile::AdifFile(const QString& path, const FileReading& reading) : path_(path), file_(path), pieceRead_(reading.pieceRead) {
    // Looked at before it is opened, so that nothing that is not a regular file is
    // opened at all (opening a named pipe waits for a writer), and again once it is
    // open, in case another took its place meanwhile (opened without waiting).
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) cannotRead(path, systemReason(errno));
    if (!S_ISREG(st.st_mode)) cannotRead(path, notARegularFile(path, st.st_mode));
    int fd = -1;
    do fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) cannotRead(path, systemReason(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        cannotRead(path, S_ISREG(st.st_mode) ? systemReason(error) : notARegularFile(path, st.st_mode));
    }
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        cannotRead(path, file_.errorString());
    }
    openedSize_ = st.st_size;
    lastWritten_ = nanoseconds(st.st_mtim);
    readInPieces(openedSize_, reading.piece, reading.window);
    const QByteArrayView beginning = view(0, 4);
    if (changed()) throw ImportError(fileChangedText(path, QString()).trimmed());
    const QString encoding = unreadableEncoding(beginning);
    if (!encoding.isEmpty())
        throw ImportError(QStringLiteral("The file %1 is written in %2: it cannot be imported. Export it again as "
                                         "UTF-8 or ASCII text.")
                              .arg(shown(path), encoding));
}

qint64 AdifFile::readFile(qint64 offset, char* to, qint64 count) const {
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(file_.handle(), to + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

bool AdifFile::stillAsRead(qint64 offset, const char* to, qint64 count) {
    struct stat st {};
    if (::fstat(file_.handle(), &st) != 0 || st.st_size < openedSize_) return false;
    const qint64 written = nanoseconds(st.st_mtim);
    if (written == lastWritten_) return true;
    // Written to since it was last looked at: a file that only grew (a logger adding
    // its next QSO) is still the file being read; one whose bytes read before are no
    // longer there was rewritten. A write during this look is seen at the next one.
    lastWritten_ = written;
    std::unique_ptr<char[]> again;
    qint64 room = 0;
    const auto same = [&](qint64 at, qint64 length, const std::function<bool(const char*)>& asBefore) {
        if (length > room) {
            again.reset(new char[static_cast<size_t>(length)]);
            room = length;
        }
        return readFile(at, again.get(), length) == length && asBefore(again.get());
    };
    for (const auto& [at, stretch] : read_) {
        const quint64 hash = stretch.hash;
        const qint64 length = stretch.length;
        if (!same(at, length, [&](const char* bytes) { return fingerprint(bytes, static_cast<size_t>(length)) == hash; }))
            return false;
    }
    return count == 0 ||
           same(offset, count, [&](const char* bytes) { return std::memcmp(bytes, to, static_cast<size_t>(count)) == 0; });
}

qint64 AdifFile::readAt(qint64 offset, char* to, qint64 count) {
    // Nothing past the size the file had when it was opened is read.
    count = std::clamp<qint64>(openedSize_ - offset, 0, count);
    const qint64 done = readFile(offset, to, count);
    // What was read counts only when the file is still the one that was opened.
    if (done < 0 || !stillAsRead(offset, to, done)) return -1;
    if (done > 0) {
        ReadStretch& stretch = read_[offset];
        if (stretch.length < done) stretch = {done, fingerprint(to, static_cast<size_t>(done))};
    }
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

unsigned foundNoCase(AdifSource& text, std::initializer_list<const char*> what) {
    qsizetype longest = 0;
    for (const char* w : what) longest = std::max(longest, static_cast<qsizetype>(qstrlen(w)));
    const unsigned all = (1u << what.size()) - 1;
    std::array<bool, 256> seconds{};  // the characters after "<" that may begin one of them
    for (const char* w : what) {
        const auto c = static_cast<unsigned char>(w[0] ? w[1] : 0);
        seconds[QChar::toLower(c)] = seconds[QChar::toUpper(c)] = true;
    }
    unsigned found = 0;
    for (qsizetype at = 0; found != all;) {
        text.keepFrom(at);
        QByteArrayView piece = text.viewAhead(at);
        if (piece.size() < longest) piece = text.view(at, longest);
        if (piece.isEmpty()) break;
        const char* d = piece.data();
        const char* end = d + piece.size();
        const bool last = at + piece.size() >= text.size();
        const char* p = d;
        for (; (p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)))); ++p) {
            // A text that may run on past the piece is looked at again in the next one.
            if (end - p < longest && !last) break;
            // Most "<" open other tags: their second letter tells at once.
            if (end - p > 1 && !seconds[static_cast<unsigned char>(p[1])]) continue;
            unsigned bit = 1;
            for (const char* w : what) {
                const qsizetype length = qstrlen(w);
                if (end - p >= length && qstrnicmp(p, w, length) == 0) found |= bit;
                bit <<= 1;
            }
            if (found == all) break;
        }
        if (found == all) break;
        at += (p ? p : end) - d;
    }
    return found;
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
