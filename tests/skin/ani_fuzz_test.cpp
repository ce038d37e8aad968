// The animated icon reader against mutated files: a fixed number of inputs made from
// good files by a fixed-seed mutator (bytes flipped, lengths replaced by extreme
// values, bytes inserted or removed, files cut), each read and used. Under the
// sanitizers a read past the data fails the run; a refused file must leave the icon
// as it was.
#include "ani_bytes.h"
#include "ani_exercise.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace skintest;

namespace {

constexpr int kInputs = 20000;

QList<QByteArray> seeds() {
    QList<QByteArray> out;
    AniParts plain;
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) plain.frames << iconFile16(c);
    out << aniFile(plain);
    AniParts full = plain;
    full.infoList = true;
    full.rates = {3, 4, 5};
    full.sequence = {2, 1, 0};
    out << aniFile(full);
    AniParts big;
    big.frames << iconFile32(Qt::magenta);
    out << aniFile(big);
    return out;
}

QByteArray mutate(QByteArray data, QRandomGenerator& g) {
    static const uint32_t extremes[] = {0, 1, 21, 22, 765, 766, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u};
    const int steps = 1 + int(g.bounded(4));
    for (int s = 0; s < steps && !data.isEmpty(); ++s) {
        const qsizetype at = qsizetype(g.bounded(quint32(data.size())));
        switch (g.bounded(6)) {
            case 0: data[at] = char(data[at] ^ (1 << g.bounded(8))); break;
            case 1: data[at] = char(g.bounded(256)); break;
            case 2:
                if (at + 4 <= data.size())
                    qToLittleEndian<uint32_t>(extremes[g.bounded(int(std::size(extremes)))], data.data() + at);
                break;
            case 3: data.insert(at, QByteArray(1 + int(g.bounded(8)), char(g.bounded(256)))); break;
            case 4: data.remove(at, 1 + qsizetype(g.bounded(8))); break;
            case 5: data.truncate(at); break;
        }
    }
    return data;
}

TEST(AniFuzz, MutatedFilesAreReadOrRefusedWithoutHarm) {
    const QList<QByteArray> good = seeds();
    for (const QByteArray& s : good) ASSERT_EQ(exerciseAni(s), QString());
    QRandomGenerator g(20261212);
    int loaded = 0;
    for (int i = 0; i < kInputs; ++i) {
        const QByteArray input = mutate(good[i % good.size()], g);
        const QString fault = exerciseAni(input);
        ASSERT_TRUE(fault.isEmpty()) << "input " << i << ": " << fault.toStdString() << "\n"
                                     << input.toHex().toStdString();
        loaded += fault.isEmpty() ? 1 : 0;
    }
    EXPECT_EQ(loaded, kInputs);
}

}  // namespace
