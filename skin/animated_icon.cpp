/*
 * Reads and shows animated icons. Parse walks the data with a bounds-checked Reader into a scratch
 * Parsed record, and Take commits that record to the icon. A refused file therefore changes
 * nothing. The icon keeps the whole file and records each frame only as an offset and a size
 * within it. FrameImage wraps the current frame in a one-image icon file for Qt to decode, and
 * caches the result until the frame changes. AniStep moves between frames by the rate table, and
 * WriteData and ReadData put a small flags record in front of the file.
 */
#include "skin/animated_icon.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <functional>

namespace skin {

namespace {

const QString kReadError = QStringLiteral("Stream read error");
const QString kNotAnimatedIcon = QStringLiteral("Not an animated icon: the data is not a RIFF file of form ACON");
const QString kNoHeader = QStringLiteral("Not an animated icon: the \"anih\" header is missing");
const QString kNoFrames = QStringLiteral("The animated icon holds no frame list");
constexpr int kIconHeader = 22;  // icon directory header (6) and one entry (16)
// Its ten characters open the record, and the rest of its 16-byte tag field stays zero.
constexpr char kRecordTag[] = "oxAniProps";
constexpr int kRecordLength = 24;

// Reads the .ANI data front to back; every read checks that the bytes are there.
class Reader {
public:
    explicit Reader(const QByteArray& data) : data_(data) {}

    qsizetype pos() const { return pos_; }
    const QByteArray& data() const { return data_; }
    // A position outside the data is pinned to its start or end, so later reads fail rather than
    // run off it.
    void seek(qsizetype pos) { pos_ = std::clamp<qsizetype>(pos, 0, data_.size()); }
    bool skip(qint64 n) {
        // Comparing n with the bytes left, rather than pos_ + n with the size, keeps a huge n from
        // overflowing.
        if (n < 0 || n > data_.size() - pos_) return false;
        pos_ += n;
        return true;
    }
    bool bytes(qint64 n, QByteArray& out) {
        if (n < 0 || n > data_.size() - pos_) return false;
        out = data_.mid(pos_, n);
        pos_ += n;
        return true;
    }
    bool u32(uint32_t& v) {
        if (data_.size() - pos_ < 4) return false;
        v = qFromLittleEndian<uint32_t>(data_.constData() + pos_);
        pos_ += 4;
        return true;
    }
    // A chunk header: the identifier as the text of its bytes above 32, and the length.
    bool chunk(QString& id, uint32_t& length) {
        QByteArray raw;
        if (!bytes(4, raw)) return false;
        id.clear();
        for (char c : raw)
            if (static_cast<unsigned char>(c) > 32) id += QLatin1Char(c);
        return u32(length);
    }
    // Reads up to the table's size into it (byte by byte, little-endian) and skips the rest.
    template <size_t N>
    bool table(uint32_t length, std::array<uint32_t, N>& into) {
        QByteArray raw;
        const qint64 kept = std::min<qint64>(length, qint64(N) * 4);
        if (!bytes(kept, raw) || !skip(qint64(length) - kept)) return false;
        for (qint64 i = 0; i < kept; ++i) {
            const int shift = int(i % 4) * 8;
            uint32_t& entry = into[size_t(i / 4)];
            entry = (entry & ~(0xFFu << shift)) | (uint32_t(uint8_t(raw[i])) << shift);
        }
        return true;
    }

private:
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

// A RIFF chunk of odd length is followed by one pad byte: 7 becomes 8, and 8 stays 8.
qint64 padded(uint32_t length) { return qint64(length) + (length & 1); }

}  // namespace

struct ToxAnimatedIcon::Parsed {
    // Stays true only for empty data, which Take treats as clearing the icon.
    bool empty = true;
    AniHeader header;
    std::array<uint32_t, TableEntries> rates{};
    std::array<uint32_t, TableEntries> sequence{};
    bool sequenceRead = false;
    bool frameList = false;
    std::array<uint32_t, MaxFrames> offsets{};
    std::array<uint32_t, MaxFrames> sizes{};
};

ToxAnimatedIcon::ToxAnimatedIcon(QObject* parent) : ToxAnimatedGraphic(parent) {}

// The header's count is unsigned, so it is capped to fit an int.
int ToxAnimatedIcon::GetFrameCount() const {
    return int(std::min<uint32_t>(header_.frameCount, uint32_t(INT32_MAX)));
}

void ToxAnimatedIcon::SetCurrentFrame(int index) {
    // An index outside the frame tables, or a frame with no data, falls back to frame 0.
    if (index < 0 || index >= MaxFrames) index = 0;
    current_ = frameSizes_[size_t(index)] == 0 ? 0 : index;
    ticks_ = 0;
    emit Changed();
}

// Each tick adds 2, and the frame moves on once the count passes the current frame's rate. With a
// rate of 6 the count goes 2, 4, 6, then 8 > 6, so the frame changes on the fourth tick. After the
// last table slot, or at a frame with no data, it wraps to frame 0.
void ToxAnimatedIcon::AniStep() {
    ticks_ += 2;
    if (uint32_t(ticks_) <= rates_[size_t(current_)]) return;
    ticks_ = 0;
    current_ = current_ >= MaxFrames - 1 ? 0 : current_ + 1;
    if (frameSizes_[size_t(current_)] == 0) current_ = 0;
    emit Changed();
}

bool ToxAnimatedIcon::Parse(const QByteArray& data, Parsed& p, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Empty data is accepted as "no icon", with p.empty left true.
    if (data.isEmpty()) return true;
    p.empty = false;
    // Twelve bytes are the least that hold "RIFF", the size and the form type.
    if (data.size() < 12) return fail(kReadError);
    if (!data.startsWith("RIFF") || data.mid(8, 4) != "ACON") return fail(kNotAnimatedIcon);

    Reader r(data);
    // The walk starts after the RIFF header and the "ACON" form type.
    r.skip(12);
    bool header = false;
    uint32_t framesRead = 0;
    QByteArray rates;
    // Each frame chunk holds an icon file. If the header gives no frame count, up to MaxFrames
    // frames are read. Frames past the count are ignored.
    auto readFrames = [&p, &framesRead](Reader& r, qint64 end) -> bool {
        p.frameList = true;
        p.offsets.fill(0);
        p.sizes.fill(0);
        const uint32_t wanted = std::min<uint32_t>(p.header.frameCount ? p.header.frameCount : MaxFrames, MaxFrames);
        uint32_t read = 0;
        while (read < wanted && end - r.pos() >= 8) {
            QString id;
            uint32_t length = 0;
            r.chunk(id, length);
            const qint64 start = r.pos();
            if (qint64(length) > end - start) return false;
            // A chunk too short for the smallest icon ends the frames.
            if (length < uint32_t(SmallestFrameChunk)) break;
            // Bytes 18 to 21 of an icon file are its first directory entry's image offset: 6 bytes
            // of header, then 12 into the entry. The 766-byte minimum guarantees they are present.
            const uint32_t imageOffset = qFromLittleEndian<uint32_t>(r.data().constData() + start + 18);
            qint64 skip = kIconHeader;
            // An offset of 22 or less is taken to mean that the image follows the header and one
            // entry. A 766-byte chunk with offset 22 gives a 744-byte frame at start + 22.
            if (imageOffset > uint32_t(kIconHeader)) {
                // An image said to start beyond its own chunk is a lie about the sizes.
                if (qint64(imageOffset) > qint64(length)) return false;
                skip = imageOffset;
            }
            p.offsets[read] = uint32_t(start + skip);
            p.sizes[read] = uint32_t(length - skip);
            ++read;
            // Moving to the padded end of the chunk, not to where reading stopped, finds the next
            // frame chunk.
            r.seek(std::min(start + padded(length), end));
        }
        framesRead = read;
        return true;
    };
    // Walks the chunks of [pos, end) by their lengths, their padding byte included; a
    // list other than the frame list or the information list is entered (a level or
    // two deep), as it may hold the header. Any other chunk is skipped.
    std::function<bool(qint64, int)> walk = [&](qint64 end, int depth) -> bool {
        while (r.pos() < end) {
            QString id;
            uint32_t length = 0;
            if (end - r.pos() < 8 || !r.chunk(id, length)) return fail(kReadError);
            const qint64 start = r.pos();
            if (qint64(length) > end - start) return fail(kReadError);
            const qint64 next = std::min(start + padded(length), end);
            if (id == QLatin1String("anih")) {
                // The nine fields take 36 bytes. A later "anih" chunk overwrites an earlier one.
                if (length < 36) return fail(kReadError);
                uint32_t* fields[] = {&p.header.headerSize, &p.header.frameCount, &p.header.stepCount,
                                      &p.header.width,      &p.header.height,     &p.header.bitCount,
                                      &p.header.planes,     &p.header.displayRate, &p.header.flags};
                for (uint32_t* f : fields) r.u32(*f);
                header = true;
            } else if (id == QLatin1String("rate")) {
                // At most 512 bytes of the chunk are kept, and they are applied once the display
                // rate is known.
                r.bytes(std::min<qint64>(length, TableEntries * 4), rates);
            } else if (id == QLatin1String("seq")) {
                p.sequenceRead = true;
                r.table(length, p.sequence);
            } else if (id == QLatin1String("LIST") && length >= 4) {
                QByteArray type;
                r.bytes(4, type);
                if (type == "fram") {
                    if (!readFrames(r, start + length)) return fail(kReadError);
                } else if (type != "INFO" && depth < 2) {
                    if (!walk(start + length, depth + 1)) return false;
                }
            }
            // Seeking to the chunk's padded end makes every branch, including partial reads, leave
            // the reader at the next chunk.
            r.seek(next);
        }
        return true;
    };
    // The RIFF size field counts from byte 8, after the "RIFF" tag and the field itself.
    const qint64 riffEnd = 8 + qint64(qFromLittleEndian<uint32_t>(data.constData() + 4));
    // A file that ends before its RIFF chunk does was cut short.
    if (riffEnd > data.size()) return fail(kReadError);
    if (!walk(riffEnd, 0)) return false;
    if (!header) return fail(kNoHeader);
    if (!p.frameList) return fail(kNoFrames);
    // The count is what could be read, whatever the header says and wherever it stands.
    p.header.frameCount = framesRead;
    // Frames with no rate chunk entry use the header's display rate. With displayRate 10 and an
    // 8-byte rate chunk, entries 0 and 1 come from the chunk and all others are 10.
    p.rates.fill(p.header.displayRate);
    for (qsizetype i = 0; i < rates.size(); ++i) {
        const int shift = int(i % 4) * 8;
        uint32_t& entry = p.rates[size_t(i / 4)];
        entry = (entry & ~(0xFFu << shift)) | (uint32_t(uint8_t(rates[i])) << shift);
    }
    return true;
}

// Everything derived from the old data goes, and the cached frame is dropped because offsets may
// now point elsewhere.
void ToxAnimatedIcon::Take(const QByteArray& data, const Parsed& p) {
    data_ = data;
    loaded_ = true;
    frameImage_ = QImage();
    cachedFrame_ = -1;
    if (p.empty) {
        // No data, no frames: nothing may point into the data held before.
        header_ = AniHeader();
        frameOffsets_.fill(0);
        frameSizes_.fill(0);
        current_ = 0;
        ticks_ = 0;
        return;
    }
    header_ = p.header;
    rates_ = p.rates;
    // Without a new sequence chunk, the previous sequence table stays.
    if (p.sequenceRead) sequence_ = p.sequence;
    if (p.frameList) {
        frameOffsets_ = p.offsets;
        frameSizes_ = p.sizes;
        current_ = 0;
        ticks_ = 0;
    }
}

bool ToxAnimatedIcon::LoadFromData(const QByteArray& data, QString* error) {
    Parsed p;
    // The sequence chunk fills the table over what it held before.
    p.sequence = sequence_;
    if (!Parse(data, p, error)) return false;
    Take(data, p);
    return true;
}

bool ToxAnimatedIcon::LoadFromStream(QIODevice& stream, QString* error) {
    return LoadFromData(stream.readAll(), error);
}

bool ToxAnimatedIcon::LoadFromFile(const QString& fileName, QString* error) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    return LoadFromStream(f, error);
}

// A null stream is ignored.
void ToxAnimatedIcon::SaveToStream(QIODevice* stream) const {
    if (stream) stream->write(data_);
}

// The 24-byte record is the tag padded to 16 bytes, the length at 16 and the animate and loop
// flags at 20 and 21. The .ANI bytes follow it.
void ToxAnimatedIcon::WriteData(QIODevice* stream) const {
    if (!stream) return;
    QByteArray record(kRecordLength, '\0');
    std::copy_n(kRecordTag, sizeof kRecordTag - 1, record.data());
    qToLittleEndian<uint32_t>(kRecordLength, record.data() + 16);
    record[20] = char(animate_ ? 1 : 0);
    record[21] = char(loop_ ? 1 : 0);
    stream->write(record);
    SaveToStream(stream);
}

bool ToxAnimatedIcon::ReadData(QIODevice* stream, QString* error) {
    if (!stream) return true;
    const QByteArray all = stream->readAll();
    // Twenty bytes cover the tag and the length field of a record, and are also required of bare
    // data.
    if (all.size() < 20) {
        if (error) *error = kReadError;
        return false;
    }
    bool animate = animate_, loop = loop_;
    qsizetype start = 0;
    const QByteArray tag = all.left(16);
    // The tag ends at its first zero byte, or after 16 bytes if it has none.
    const QByteArray tagText = tag.left(tag.indexOf('\0') < 0 ? 16 : tag.indexOf('\0'));
    if (tagText.compare(kRecordTag, Qt::CaseInsensitive) == 0) {
        const uint32_t length = qFromLittleEndian<uint32_t>(all.constData() + 16);
        // The record must hold its two flags and lie within the data.
        if (length < 22 || length > uint32_t(all.size())) {
            if (error) *error = kReadError;
            return false;
        }
        animate = all[20] != 0;
        loop = all[21] != 0;
        // The .ANI data starts after the record's stated length, so a longer record's extra bytes
        // are skipped.
        start = length;
    }
    Parsed p;
    p.sequence = sequence_;
    const QByteArray ani = all.mid(start);
    // The flags are set only after the data parses, so a refused record leaves both the flags and
    // the icon as they were.
    if (!Parse(ani, p, error)) return false;
    animate_ = animate;
    loop_ = loop;
    Take(ani, p);
    emit Changed();
    return true;
}

// Given null, the icon is marked unloaded and its data cleared.
void ToxAnimatedIcon::Assign(const ToxAnimatedIcon* other) {
    if (!other) {
        loaded_ = false;
        data_.clear();
        frameImage_ = QImage();
        cachedFrame_ = -1;
        emit Changed();
        return;
    }
    Parsed p;
    p.sequence = sequence_;
    // If the other icon's data does not parse, its data is not taken, but its flags are still
    // copied and the icon counts as loaded.
    if (Parse(other->data_, p, nullptr)) Take(other->data_, p);
    loop_ = other->GetLoop();
    animate_ = other->GetAnimate();
    loaded_ = true;
    emit Changed();
}

// The copy belongs to parent through the QObject tree.
ToxAnimatedGraphic* ToxAnimatedIcon::Clone(QObject* parent) const {
    auto* copy = new ToxAnimatedIcon(parent);
    copy->Assign(this);
    return copy;
}

QImage ToxAnimatedIcon::FrameImage() {
    // The image is rebuilt only when the current frame differs from the cached one, and a frame
    // with no data caches a null image.
    if (cachedFrame_ == current_) return frameImage_;
    frameImage_ = QImage();
    cachedFrame_ = current_;
    const uint32_t size = frameSizes_[size_t(current_)];
    if (size == 0) return frameImage_;
    // The frame's image wrapped in a one-image icon file for the image reader.
    const QByteArray image = data_.mid(frameOffsets_[size_t(current_)], size);
    QByteArray ico(kIconHeader, '\0');
    // The icon file header: reserved 0, type 1 (icon), and one image.
    qToLittleEndian<uint16_t>(1, ico.data() + 2);
    qToLittleEndian<uint16_t>(1, ico.data() + 4);
    // For a bitmap frame, the entry's size, planes and bit count come from the bitmap header. Its
    // height counts the colour and mask rows together, hence the halving: 64 in a 32 by 32 icon
    // gives 32. A size of 256 or more, or 0 or less, is written as 0, which is the icon format's
    // value for 256. PNG frames leave these fields at zero.
    if (image.size() >= 16 && !image.startsWith("\x89PNG")) {
        const int32_t w = qFromLittleEndian<int32_t>(image.constData() + 4);
        const int32_t h = qFromLittleEndian<int32_t>(image.constData() + 8) / 2;
        ico[6] = char(w >= 256 || w <= 0 ? 0 : w);
        ico[7] = char(h >= 256 || h <= 0 ? 0 : h);
        qToLittleEndian<uint16_t>(1, ico.data() + 10);
        qToLittleEndian<uint16_t>(qFromLittleEndian<uint16_t>(image.constData() + 14), ico.data() + 12);
    }
    qToLittleEndian<uint32_t>(uint32_t(image.size()), ico.data() + 14);
    // The image starts right after the 22-byte header and entry, matching the ico + image
    // concatenation below.
    qToLittleEndian<uint32_t>(kIconHeader, ico.data() + 18);
    // Premultiplied ARGB keeps the frame's transparency when the painter draws it.
    frameImage_ = QImage::fromData(ico + image, "ICO").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return frameImage_;
}

void ToxAnimatedIcon::Draw(QPainter& painter, const QPoint& topLeft) {
    // A frame with no data, or one Qt cannot decode, draws nothing.
    if (frameSizes_[size_t(current_)] == 0) return;
    const QImage frame = FrameImage();
    if (!frame.isNull()) painter.drawImage(topLeft, frame);
}

}  // namespace skin
