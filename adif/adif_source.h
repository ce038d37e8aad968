#pragma once
// The bytes of an ADIF text as the reading sees them: either all in memory, or a
// window over a file that is read in pieces, so that memory stays the same whatever
// the file's size and a file that shrinks or is rewritten while it is read ends
// like any other text instead of taking the program down.
#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace adif {

class AdifSource {
public:
    // Bytes held in memory whole.
    explicit AdifSource(const QByteArray& bytes);
    virtual ~AdifSource() = default;
    AdifSource(const AdifSource&) = delete;
    AdifSource& operator=(const AdifSource&) = delete;

    // Where the text ends. It moves back when the file turns out shorter or changed.
    qsizetype size() const { return size_; }
    // True once the file was found shorter than it was, or written to, while it was
    // read: nothing of it is read any more, and its text ends before the change.
    bool changed() const { return changed_; }

    // The byte at at; -1 at the end of the text.
    int byte(qsizetype at) {
        const qsizetype i = at - base_;
        if (i >= 0 && i < heldSize_) return static_cast<unsigned char>(held_[i]);
        return slowByte(at);
    }
    // The bytes from at on, count of them or fewer where the text ends; they stay
    // valid until the next call. count is at most kMaxView.
    QByteArrayView view(qsizetype at, qsizetype count) {
        const qsizetype i = at - base_;
        if (i >= 0 && i + count <= heldSize_) return QByteArrayView(held_ + i, count);
        return slowView(at, count);
    }
    // The bytes from at on that are at hand, a piece of them at least (fewer where
    // the text ends); valid until the next call.
    QByteArrayView viewAhead(qsizetype at) {
        const qsizetype i = at - base_;
        if (i >= 0 && i < heldSize_) return QByteArrayView(held_ + i, heldSize_ - i);
        return slowView(at, piece_ ? piece_ : size_ - at);
    }
    // The bytes held in memory for the text.
    qsizetype heldBytes() const { return piece_ ? capacity_ : heldSize_; }
    // The bytes before at are no longer needed often: their memory can be reused. A
    // byte before it can still be asked for; it is read again then.
    void keepFrom(qsizetype at) { keep_ = at; }

    static constexpr qsizetype kMaxView = 1 << 20;

protected:
    AdifSource() = default;
    // From here on the text is a file of size bytes, read through readAt() in pieces
    // of piece bytes, holding no more than window bytes (plus a piece, or plus what
    // one view asks for) at a time.
    void readInPieces(qint64 size, qsizetype piece, qsizetype window);
    // Reads count bytes at offset into to: the bytes read, fewer where the file now
    // ends, or -1 when it cannot be read or is no longer the file that was opened.
    virtual qint64 readAt(qint64 offset, char* to, qint64 count);

private:
    int slowByte(qsizetype at);
    QByteArrayView slowView(qsizetype at, qsizetype count);
    // Holds the bytes from at to at + count (or to the end of the text).
    void hold(qsizetype at, qsizetype count);
    void endAt(qsizetype at);
    void setHeld(qsizetype size);

    QByteArray bytes_;                // the text held in memory whole
    std::unique_ptr<char[]> buffer_;  // the window over a file, capacity_ bytes
    qsizetype capacity_ = 0;
    const char* held_ = nullptr;      // the bytes from base_ on, heldSize_ of them
    qsizetype heldSize_ = 0;
    qsizetype base_ = 0;
    qsizetype size_ = 0;
    qsizetype keep_ = 0;
    qsizetype piece_ = 0;  // 0: all in memory
    qsizetype window_ = 0;
    bool changed_ = false;
};

}  // namespace adif
