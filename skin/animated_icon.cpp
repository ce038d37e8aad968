#include "skin/animated_icon.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

namespace skin {

namespace {

const QString kReadError = QStringLiteral("Stream read error");
constexpr int kIconHeader = 22;  // icon directory header (6) and one entry (16)
constexpr char kRecordTag[] = "oxAniProps";
constexpr int kRecordLength = 24;

// Reads the .ANI data front to back; every read checks that the bytes are there.
class Reader {
public:
    explicit Reader(const QByteArray& data) : data_(data) {}

    qsizetype pos() const { return pos_; }
    bool skip(qint64 n) {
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

qint64 padded(uint32_t length) { return qint64(length) + (length & 1); }

}  // namespace

struct ToxAnimatedIcon::Parsed {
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

int ToxAnimatedIcon::GetFrameCount() const {
    return int(std::min<uint32_t>(header_.frameCount, uint32_t(INT32_MAX)));
}

void ToxAnimatedIcon::SetCurrentFrame(int index) {
    if (index < 0 || index >= MaxFrames) index = 0;
    current_ = frameSizes_[size_t(index)] == 0 ? 0 : index;
    ticks_ = 0;
    emit Changed();
}

void ToxAnimatedIcon::AniStep() {
    ticks_ += 2;
    if (uint32_t(ticks_) <= rates_[size_t(current_)]) return;
    ticks_ = 0;
    current_ = current_ >= MaxFrames - 1 ? 0 : current_ + 1;
    if (frameSizes_[size_t(current_)] == 0) current_ = 0;
    emit Changed();
}

bool ToxAnimatedIcon::Parse(const QByteArray& data, Parsed& p, QString* error) {
    auto fail = [&] {
        if (error) *error = kReadError;
        return false;
    };
    if (data.isEmpty()) return true;
    p.empty = false;
    Reader r(data);
    QString id;
    uint32_t length = 0;
    // The RIFF header and the form type are not checked.
    if (!r.skip(12) || !r.chunk(id, length)) return fail();
    if (!id.contains(QLatin1String("anih"))) {
        // A list before the header: either it holds the header, or it is the
        // information list (title and author), which is skipped.
        if (!r.skip(4) || !r.chunk(id, length)) return fail();
        if (!id.contains(QLatin1String("anih"))) {
            if (!r.skip(padded(length)) || !r.chunk(id, length) || !r.skip(padded(length))) return fail();
            if (!r.chunk(id, length)) return fail();
        }
    }
    uint32_t* fields[] = {&p.header.headerSize, &p.header.frameCount, &p.header.stepCount,
                          &p.header.width,      &p.header.height,     &p.header.bitCount,
                          &p.header.planes,     &p.header.displayRate, &p.header.flags};
    for (uint32_t* f : fields)
        if (!r.u32(*f)) return fail();
    p.rates.fill(p.header.displayRate);

    if (!r.chunk(id, length)) return fail();
    if (id.contains(QLatin1String("rate"))) {
        if (!r.table(length, p.rates) || !r.chunk(id, length)) return fail();
    }
    if (id.contains(QLatin1String("seq"))) {
        p.sequenceRead = true;
        if (!r.table(length, p.sequence) || !r.chunk(id, length)) return fail();
    }
    if (!id.contains(QLatin1String("LIST"))) return true;

    if (!r.skip(4)) return fail();
    p.frameList = true;
    p.header.frameCount = std::min<uint32_t>(p.header.frameCount, MaxFrames);
    for (uint32_t i = 0; i < p.header.frameCount; ++i) {
        if (!r.chunk(id, length)) return fail();
        if (length < uint32_t(SmallestFrameChunk)) break;
        QByteArray directory;
        if (!r.bytes(kIconHeader, directory)) return fail();
        const uint32_t imageOffset = qFromLittleEndian<uint32_t>(directory.constData() + 18);
        qint64 chunkLength = length;
        if (imageOffset > uint32_t(kIconHeader)) {
            const qint64 gap = qint64(imageOffset) - kIconHeader;
            // An image said to start beyond its own chunk is a lie about the sizes.
            if (gap > chunkLength - kIconHeader || !r.skip(gap)) return fail();
            chunkLength -= gap;
        }
        const qint64 size = chunkLength - kIconHeader;
        p.offsets[i] = uint32_t(r.pos());
        p.sizes[i] = uint32_t(size);
        if (!r.skip(size)) return fail();
    }
    return true;
}

void ToxAnimatedIcon::Take(const QByteArray& data, const Parsed& p) {
    data_ = data;
    loaded_ = true;
    frameImage_ = QImage();
    cachedFrame_ = -1;
    if (p.empty) return;
    header_ = p.header;
    rates_ = p.rates;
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

void ToxAnimatedIcon::SaveToStream(QIODevice* stream) const {
    if (stream) stream->write(data_);
}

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
    if (all.size() < 20) {
        if (error) *error = kReadError;
        return false;
    }
    bool animate = animate_, loop = loop_;
    qsizetype start = 0;
    const QByteArray tag = all.left(16);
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
        start = length;
    }
    Parsed p;
    p.sequence = sequence_;
    const QByteArray ani = all.mid(start);
    if (!Parse(ani, p, error)) return false;
    animate_ = animate;
    loop_ = loop;
    Take(ani, p);
    emit Changed();
    return true;
}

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
    if (Parse(other->data_, p, nullptr)) Take(other->data_, p);
    loop_ = other->GetLoop();
    animate_ = other->GetAnimate();
    loaded_ = true;
    emit Changed();
}

ToxAnimatedGraphic* ToxAnimatedIcon::Clone(QObject* parent) const {
    auto* copy = new ToxAnimatedIcon(parent);
    copy->Assign(this);
    return copy;
}

QImage ToxAnimatedIcon::FrameImage() {
    if (cachedFrame_ == current_) return frameImage_;
    frameImage_ = QImage();
    cachedFrame_ = current_;
    const uint32_t size = frameSizes_[size_t(current_)];
    if (size == 0) return frameImage_;
    // The frame's image wrapped in a one-image icon file for the image reader.
    const QByteArray image = data_.mid(frameOffsets_[size_t(current_)], size);
    QByteArray ico(kIconHeader, '\0');
    qToLittleEndian<uint16_t>(1, ico.data() + 2);
    qToLittleEndian<uint16_t>(1, ico.data() + 4);
    if (image.size() >= 16 && !image.startsWith("\x89PNG")) {
        const int32_t w = qFromLittleEndian<int32_t>(image.constData() + 4);
        const int32_t h = qFromLittleEndian<int32_t>(image.constData() + 8) / 2;
        ico[6] = char(w >= 256 || w <= 0 ? 0 : w);
        ico[7] = char(h >= 256 || h <= 0 ? 0 : h);
        qToLittleEndian<uint16_t>(1, ico.data() + 10);
        qToLittleEndian<uint16_t>(qFromLittleEndian<uint16_t>(image.constData() + 14), ico.data() + 12);
    }
    qToLittleEndian<uint32_t>(uint32_t(image.size()), ico.data() + 14);
    qToLittleEndian<uint32_t>(kIconHeader, ico.data() + 18);
    frameImage_ = QImage::fromData(ico + image, "ICO").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return frameImage_;
}

void ToxAnimatedIcon::Draw(QPainter& painter, const QPoint& topLeft) {
    if (frameSizes_[size_t(current_)] == 0) return;
    const QImage frame = FrameImage();
    if (!frame.isNull()) painter.drawImage(topLeft, frame);
}

}  // namespace skin
