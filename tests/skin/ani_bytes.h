#pragma once
// Builds .ANI files byte by byte for the tests: RIFF chunks, 32 by 32 icon frames in
// 16 colours or in 32-bit colour, and the whole file from its parts.
#include <QByteArray>
#include <QColor>
#include <QList>

#include <cstdint>

namespace skintest {

QByteArray le32(uint32_t v);
QByteArray le16(uint16_t v);
// id, the 32-bit length, the data (and a pad byte after odd data when padOdd).
QByteArray chunk(const char* id, const QByteArray& data, bool padOdd = false);
QByteArray chunkWithLength(const char* id, uint32_t length, const QByteArray& data);
// One frame as an icon file: directory header, one entry, the image (one colour).
QByteArray iconFile16(QColor colour);
QByteArray iconFile32(QColor colour);  // 32-bit image, longer than 4096 bytes

struct AniParts {
    uint32_t frameCount = 0;  // the header's count; 0 = the number of frames
    uint32_t defaultRate = 10;
    QList<QByteArray> frames;  // icon files
    QList<uint32_t> rates;     // empty: no "rate" chunk
    QList<uint32_t> sequence;  // empty: no "seq " chunk
    bool infoList = false;     // a LIST INFO with title and author before the header
};
QByteArray aniFile(const AniParts& parts);

}  // namespace skintest
