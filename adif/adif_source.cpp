#include "adif/adif_source.h"

#include <algorithm>
#include <cstring>

namespace adif {

AdifSource::AdifSource(const QByteArray& bytes)
    : bytes_(bytes), held_(bytes_.constData()), heldSize_(bytes_.size()), size_(bytes_.size()) {}

void AdifSource::readInPieces(qint64 size, qsizetype piece, qsizetype window) {
    bytes_.clear();
    base_ = keep_ = 0;
    size_ = static_cast<qsizetype>(size);
    piece_ = std::max<qsizetype>(piece, 1);
    window_ = std::max(window, piece_);
    buffer_.reset();
    capacity_ = 0;
    setHeld(0);
}

// The held bytes keep their place; the buffer grows when it must (a view larger than
// the window), and its new bytes are filled by the caller.
void AdifSource::setHeld(qsizetype size) {
    if (size > capacity_) {
        const qsizetype capacity = std::max(size, std::min<qsizetype>(size_, window_ + piece_));
        std::unique_ptr<char[]> bigger(new char[static_cast<size_t>(capacity)]);
        if (heldSize_ > 0) std::memcpy(bigger.get(), buffer_.get(), static_cast<size_t>(std::min(heldSize_, size)));
        buffer_ = std::move(bigger);
        capacity_ = capacity;
    }
    held_ = buffer_.get();
    heldSize_ = size;
}

qint64 AdifSource::readAt(qint64, char*, qint64) { return -1; }

int AdifSource::slowByte(qsizetype at) {
    if (at < 0 || at >= size_) return -1;
    hold(at, 1);
    const qsizetype i = at - base_;
    return i >= 0 && i < heldSize_ ? static_cast<unsigned char>(held_[i]) : -1;
}

QByteArrayView AdifSource::slowView(qsizetype at, qsizetype count) {
    if (at < 0 || at >= size_ || count <= 0) return {};
    count = std::min({count, std::max(kMaxView, piece_), size_ - at});
    hold(at, count);
    const qsizetype i = at - base_;
    if (i < 0 || i >= heldSize_) return {};
    return QByteArrayView(held_ + i, std::min(count, heldSize_ - i));
}

void AdifSource::endAt(qsizetype at) {
    changed_ = true;
    size_ = std::min(size_, at);
    if (heldSize_ > size_ - base_) setHeld(std::max<qsizetype>(0, size_ - base_));
}

void AdifSource::hold(qsizetype at, qsizetype count) {
    if (piece_ == 0 || changed_) return;
    const qsizetype want = std::min(at + count, size_);
    qsizetype end = base_ + heldSize_;
    if (at >= want || (at >= base_ && want <= end)) return;
    if (at < base_ || at > end + window_) {
        // Back to bytes given up, or far ahead: the window starts again there.
        setHeld(0);
        base_ = end = at;
    }
    const qsizetype readTo = std::min(size_, std::max(want, end + piece_));
    if (readTo - base_ > window_) {
        // Room is made by giving up the bytes no longer needed first, then the
        // oldest ones, never those asked for.
        qsizetype from = std::min(std::max(base_, keep_), at);
        if (readTo - from > window_) from = std::min(at, readTo - window_);
        if (from > base_) {
            const qsizetype dropped = std::min(from - base_, heldSize_);
            std::memmove(buffer_.get(), buffer_.get() + dropped, static_cast<size_t>(heldSize_ - dropped));
            setHeld(heldSize_ - dropped);
            base_ = from;
            end = std::max(end, from);  // the bytes before from that were never read are not needed
        }
    }
    const qsizetype before = heldSize_;
    setHeld(readTo - base_);
    const qint64 got = readAt(end, buffer_.get() + before, readTo - end);
    if (got != readTo - end) {
        // The file is shorter than it was, or it was written to: its text ends
        // where the reading had got before.
        setHeld(before);
        endAt(end);
    }
}

}  // namespace adif
