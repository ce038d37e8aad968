/*
 * Builds .ANI test data out of little-endian fields. le16 and le32 give raw integers, and chunk
 * and chunkWithLength wrap data as RIFF chunks. iconFile16 and iconFile32 put a one-colour bitmap
 * behind an icon directory, and aniFile nests the header, the optional tables and the frames
 * inside a RIFF ACON chunk. chunkWithLength lets a test write a length that disagrees with its
 * data.
 */
#include "ani_bytes.h"

#include <QtEndian>

namespace skintest {

QByteArray le32(uint32_t v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(uint16_t v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray chunkWithLength(const char* id, uint32_t length, const QByteArray& data) {
    return QByteArray(id, 4) + le32(length) + data;
}

// The length field counts only the data; the pad byte added after odd data is left out of it, so a
// reader has to skip that byte on its own.
QByteArray chunk(const char* id, const QByteArray& data, bool padOdd) {
    QByteArray c = chunkWithLength(id, uint32_t(data.size()), data);
    if (padOdd && (data.size() & 1)) c += '\0';
    return c;
}

namespace {

QByteArray bitmapHeader(int bitCount, uint32_t imageBytes) {
    return le32(40) + le32(32) + le32(64) + le16(1) + le16(uint16_t(bitCount)) + le32(0) + le32(imageBytes) +
           le32(0) + le32(0) + le32(0) + le32(0);
}

// Six directory bytes plus one sixteen-byte entry make 22, the offset written last, so the image
// starts right after the directory.
QByteArray iconDirectory(int bitCount, uint32_t imageBytes) {
    return le16(0) + le16(1) + le16(1) + QByteArray("\x20\x20\x00\x00", 4) + le16(1) + le16(uint16_t(bitCount)) +
           le32(imageBytes) + le32(22);
}

}  // namespace

// The image is 40 header + 64 palette + 512 pixel + 128 mask bytes = 744, and the file is 766.
// Palette entries are four bytes in blue, green, red order, so entry 1 sits at bytes 4 to 6.
QByteArray iconFile16(QColor colour) {
    QByteArray palette(64, '\0');
    palette[4] = char(colour.blue());
    palette[5] = char(colour.green());
    palette[6] = char(colour.red());
    const QByteArray pixels(512, '\x11');  // every pixel: palette entry 1
    const QByteArray mask(128, '\0');      // every pixel opaque
    const QByteArray image = bitmapHeader(4, 640) + palette + pixels + mask;
    return iconDirectory(4, uint32_t(image.size())) + image;
}

QByteArray iconFile32(QColor colour) {
    QByteArray pixels;
    for (int i = 0; i < 32 * 32; ++i) {
        pixels += char(colour.blue());
        pixels += char(colour.green());
        pixels += char(colour.red());
        pixels += char(0xFF);
    }
    // 4096 pixel bytes plus 128 mask bytes follow the header, making a 4264-byte image.
    const QByteArray image = bitmapHeader(32, 4096 + 128) + pixels + QByteArray(128, '\0');
    return iconDirectory(32, uint32_t(image.size())) + image;
}

QByteArray aniFile(const AniParts& p) {
    // With frameCount 0 the header counts the frames given; the same count fills both count fields
    // after the size.
    const uint32_t count = p.frameCount ? p.frameCount : uint32_t(p.frames.size());
    QByteArray body = "ACON";
    if (p.infoList)
        body += chunk("LIST", QByteArray("INFO") + chunk("INAM", "Spin", true) + chunk("IART", "Ann", true));
    body += chunk("anih", le32(36) + le32(count) + le32(count) + le32(0) + le32(0) + le32(0) + le32(1) +
                              le32(p.defaultRate) + le32(1));
    if (!p.rates.isEmpty()) {
        QByteArray r;
        for (uint32_t v : p.rates) r += le32(v);
        body += chunk("rate", r);
    }
    if (!p.sequence.isEmpty()) {
        QByteArray s;
        for (uint32_t v : p.sequence) s += le32(v);
        body += chunk("seq ", s);
    }
    QByteArray frames = "fram";
    for (const QByteArray& f : p.frames) frames += chunk("icon", f);
    // The frame list is always the body's last chunk.
    body += chunk("LIST", frames);
    return chunk("RIFF", body);
}

}  // namespace skintest
