// The animated icon: parsing good files, the frame clock, the stored record, and
// refusing truncated files and chunk sizes that point past the data.
#include "ani_bytes.h"

#include "skin/animated_icon.h"
#include "skin/picture.h"

#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace skin;
using namespace skintest;

namespace {

// Frame i of threeFrames is drawn in kColours[i]; the fourth colour serves the tests that need
// more than three frames.
const QColor kColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

AniParts threeFrames() {
    AniParts p;
    for (int i = 0; i < 3; ++i) p.frames << iconFile16(kColours[i]);
    return p;
}

// Reads the middle pixel of the current frame; a null image gives 0, which matches none of the
// opaque colours it is compared with.
QRgb centre(ToxAnimatedIcon& icon) {
    const QImage image = icon.FrameImage();
    return image.isNull() ? 0 : image.pixel(16, 16);
}

TEST(AnimatedIcon, ReadsFramesInFileOrder) {
    for (bool infoList : {false, true}) {
        AniParts parts = threeFrames();
        parts.infoList = infoList;
        parts.sequence = {2, 1, 0};  // read, but frames still run in file order
        ToxAnimatedIcon icon;
        QString error;
        ASSERT_TRUE(icon.LoadFromData(aniFile(parts), &error)) << error.toStdString();
        EXPECT_FALSE(icon.Empty());
        EXPECT_EQ(icon.GetFrameCount(), 3);
        EXPECT_EQ(icon.Sequence(0), 2u);
        // 744 bytes: the 40-byte bitmap header, 64-byte palette, 512 pixel bytes and 128 mask
        // bytes, without the 22-byte icon directory.
        EXPECT_EQ(icon.FrameSize(2), 744u);
        // A slot past the frame count reports size 0.
        EXPECT_EQ(icon.FrameSize(3), 0u);
        // Each frame's offset is where its bitmap header begins.
        EXPECT_EQ(qFromLittleEndian<uint32_t>(icon.Data().constData() + icon.FrameOffset(1)), 40u);
        for (int i = 0; i < 3; ++i) {
            icon.SetCurrentFrame(i);
            EXPECT_EQ(centre(icon), kColours[i].rgb()) << i;
        }
        EXPECT_EQ(icon.Size(), QSize(32, 32));
    }
}

TEST(AnimatedIcon, RatesAndTheFrameClock) {
    // Default rate 10: the 6th tick (counter 12 > 10) moves on; after the last frame,
    // frame 0 again, whatever the loop flag.
    ToxAnimatedIcon icon;
    ASSERT_TRUE(icon.LoadFromData(aniFile(threeFrames())));
    // Loop is off, yet the trace below still wraps from frame 2 to frame 0.
    icon.SetLoop(false);
    QSignalSpy changes(&icon, &ToxAnimatedGraphic::Changed);
    int frames[12];
    for (int& f : frames) {
        for (int t = 0; t < 6; ++t) icon.AniStep();
        f = icon.GetCurrentFrame();
    }
    EXPECT_EQ(frames[0], 1);
    EXPECT_EQ(frames[1], 2);
    EXPECT_EQ(frames[2], 0);
    // Each of the 12 six-tick groups moves one frame, and each move emits one Changed.
    EXPECT_EQ(changes.count(), 12);
    // Twelve moves over three frames end on frame 0; five more ticks bring the counter to 10,
    // which is not above the rate 10, so the frame stays.
    for (int t = 0; t < 5; ++t) icon.AniStep();
    EXPECT_EQ(icon.GetCurrentFrame(), 0);

    // A rate chunk gives each frame its own time.
    AniParts parts = threeFrames();
    parts.rates = {2, 6, 0};
    ToxAnimatedIcon rated;
    ASSERT_TRUE(rated.LoadFromData(aniFile(parts)));
    EXPECT_EQ(rated.Rate(1), 6u);
    std::vector<int> seen;
    for (int t = 0; t < 8; ++t) {
        rated.AniStep();
        seen.push_back(rated.GetCurrentFrame());
    }
    // Trace: frame 0 (rate 2) holds at counter 2 and moves at 4; frame 1 (rate 6) holds at 2, 4
    // and 6 and moves at 8; frame 2 (rate 0) moves at its first tick; frame 0 then holds at 2.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1, 1, 2, 0, 0}));
}

TEST(AnimatedIcon, SelectingAFrame) {
    ToxAnimatedIcon icon;
    ASSERT_TRUE(icon.LoadFromData(aniFile(threeFrames())));
    for (int index : {-1, 64, 5}) {
        icon.SetCurrentFrame(2);
        icon.AniStep();
        // One step after selecting frame 2 leaves the counter at 2, so the reset checked below is
        // visible.
        ASSERT_EQ(icon.TickCounter(), 2);
        // With three frames, an index below 0 or at or past the count, as -1, 64 and 5 are,
        // selects frame 0 and clears the counter.
        icon.SetCurrentFrame(index);
        EXPECT_EQ(icon.GetCurrentFrame(), 0) << index;
        EXPECT_EQ(icon.TickCounter(), 0) << index;
    }
}

TEST(AnimatedIcon, KeepsAtMostSixtyFourFrames) {
    AniParts parts;
    // The header asks for 100 frames over a list that holds 64.
    parts.frameCount = 100;
    for (int i = 0; i < 64; ++i) parts.frames << iconFile16(kColours[i % 4]);
    ToxAnimatedIcon icon;
    ASSERT_TRUE(icon.LoadFromData(aniFile(parts)));
    EXPECT_EQ(icon.GetFrameCount(), 64);
    icon.SetCurrentFrame(63);
    // From the last kept frame, six ticks wrap round to frame 0.
    for (int t = 0; t < 6; ++t) icon.AniStep();
    EXPECT_EQ(icon.GetCurrentFrame(), 0);

    // The fuzzer's seed that starts it past the limit: 65 frames, 64 kept.
    QFile seed(QStringLiteral(SKIN_TEST_DATA "/ani_corpus/many.ani"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    ToxAnimatedIcon seeded;
    ASSERT_TRUE(seeded.LoadFromData(seed.readAll()));
    EXPECT_EQ(seeded.GetFrameCount(), 64);
}

TEST(AnimatedIcon, EmptyDataIsLoadedWithoutFrames) {
    ToxAnimatedIcon icon;
    EXPECT_TRUE(icon.Empty());
    // Empty data loads and the icon stops being Empty although it has no frames, so Empty does not
    // mean "no frames".
    ASSERT_TRUE(icon.LoadFromData({}));
    EXPECT_FALSE(icon.Empty());
    EXPECT_EQ(icon.GetFrameCount(), 0);
    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    icon.Draw(painter, {0, 0});
    painter.end();
    // With no frames, Draw paints nothing and the middle of the canvas stays white.
    EXPECT_EQ(canvas.pixel(16, 16), QColor(Qt::white).rgb());
}

TEST(AnimatedIcon, DrawsTheCurrentFrameAtItsOwnSize) {
    ToxAnimatedIcon icon;
    ASSERT_TRUE(icon.LoadFromData(aniFile(threeFrames())));
    icon.SetCurrentFrame(1);
    QImage canvas(50, 50, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    icon.Draw(painter, {5, 5});
    painter.end();
    EXPECT_EQ(canvas.pixel(5, 5), QColor(Qt::green).rgb());
    EXPECT_EQ(canvas.pixel(36, 36), QColor(Qt::green).rgb());
    // Drawn at (5, 5), the 32-pixel frame covers 5 through 36; pixel 37 is already outside it.
    EXPECT_EQ(canvas.pixel(37, 37), QColor(Qt::white).rgb());
}

TEST(AnimatedIcon, StoredRecordRoundTrip) {
    const QByteArray file = aniFile(threeFrames());
    ToxAnimatedIcon icon;
    ASSERT_TRUE(icon.LoadFromData(file));
    // Animate off must survive the record; loop stays at its default, on.
    icon.SetAnimate(false);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    icon.WriteData(&out);
    const QByteArray record = out.data();
    // The record is a 24-byte prefix followed by the .ANI file exactly as loaded.
    EXPECT_TRUE(record.startsWith(QByteArray("oxAniProps\0\0\0\0\0\0\x18\0\0\0\0\x01\0\0", 24)));
    EXPECT_EQ(record.mid(24), file);

    ToxAnimatedIcon back;
    QSignalSpy changes(&back, &ToxAnimatedGraphic::Changed);
    QBuffer in;
    in.setData(record);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(back.ReadData(&in));
    EXPECT_FALSE(back.GetAnimate());
    EXPECT_TRUE(back.GetLoop());
    EXPECT_EQ(back.Data(), file);
    // Reading the record emits Changed once.
    EXPECT_EQ(changes.count(), 1);

    // The tag is recognised whatever its case; bare .ANI data leaves the flags alone.
    QByteArray upper = record;
    upper.replace(0, 10, "OXANIPROPS");
    // Byte 21 of the prefix carries the loop flag: once it is cleared, the icon reads back with
    // loop off.
    upper[21] = 0;
    QBuffer upperIn(&upper);
    upperIn.open(QIODevice::ReadOnly);
    ToxAnimatedIcon fromUpper;
    ASSERT_TRUE(fromUpper.ReadData(&upperIn));
    EXPECT_FALSE(fromUpper.GetLoop());

    QByteArray bare = file;
    QBuffer bareIn(&bare);
    bareIn.open(QIODevice::ReadOnly);
    ToxAnimatedIcon fromBare;
    // Data without the prefix is read as a plain .ANI file, and the flags keep their defaults.
    ASSERT_TRUE(fromBare.ReadData(&bareIn));
    EXPECT_TRUE(fromBare.GetLoop());
    EXPECT_TRUE(fromBare.GetAnimate());
    EXPECT_EQ(fromBare.GetFrameCount(), 3);
}

TEST(AnimatedIcon, AssigningCopiesOrEmpties) {
    ToxAnimatedIcon icon;
    ASSERT_TRUE(icon.LoadFromData(aniFile(threeFrames())));
    icon.SetLoop(false);
    ToxAnimatedIcon copy;
    // Assign copies the frames and the loop flag; a null source empties the copy.
    copy.Assign(&icon);
    EXPECT_EQ(copy.GetFrameCount(), 3);
    EXPECT_FALSE(copy.GetLoop());
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

TEST(AnimatedIcon, EveryTruncationIsAnErrorThatKeepsThePreviousIcon) {
    const QByteArray good = aniFile(threeFrames());
    AniParts other;
    other.frames << iconFile16(Qt::yellow);
    const QByteArray before = aniFile(other);
    // Every proper prefix of a good file, from 1 byte to one byte short of its length, must fail
    // with the same message.
    for (qsizetype n = 1; n < good.size(); ++n) {
        // A fresh icon holds the one-frame file each time, so the checks below see only what the
        // failed load leaves behind.
        ToxAnimatedIcon icon;
        ASSERT_TRUE(icon.LoadFromData(before));
        QString error;
        ASSERT_FALSE(icon.LoadFromData(good.left(n), &error)) << n;
        EXPECT_EQ(error, QStringLiteral("Stream read error"));
        ASSERT_EQ(icon.Data(), before) << n;
        ASSERT_EQ(icon.GetFrameCount(), 1) << n;
    }
}

TEST(AnimatedIcon, LyingChunkSizes) {
    // A 36-byte header saying one frame, with its other seven fields zero.
    const QByteArray anih = chunk("anih", le32(36) + le32(1) + QByteArray(28, '\0'));
    const QByteArray frameList = chunk("LIST", "fram" + chunk("icon", iconFile16(Qt::red)));
    auto riff = [](const QByteArray& body) { return chunk("RIFF", "ACON" + body); };

    QByteArray offsetBeyondChunk = iconFile16(Qt::red);
    // Byte 18 is the image offset in the directory entry (6 directory bytes, then 4 + 2 + 2 + 4
    // entry bytes); 5000 points past the 766-byte icon.
    qToLittleEndian<uint32_t>(5000, offsetBeyondChunk.data() + 18);

    struct Case {
        const char* name;
        QByteArray data;
    } bad[] = {
        {"huge rate chunk", riff(anih + chunkWithLength("rate", 0xFFFFFFF0u, le32(1)) + frameList)},
        {"huge sequence chunk", riff(anih + chunkWithLength("seq ", 0x7FFFFFFFu, le32(1)) + frameList)},
        {"huge title", riff(chunk("LIST", "INFO" + chunkWithLength("INAM", 0xFFFFFFFFu, "x")) + anih + frameList)},
        {"frame longer than the file",
         riff(anih + chunk("LIST", "fram" + chunkWithLength("icon", 100000, iconFile16(Qt::red))))},
        {"image offset beyond its chunk", riff(anih + chunk("LIST", "fram" + chunk("icon", offsetBeyondChunk)))},
        {"header cut short", riff(chunkWithLength("anih", 36, le32(36) + le32(1)))},
        {"no data after the header", riff(anih)},
    };
    // A fresh icon that refuses such data stays Empty, keeping nothing that was half read.
    for (const Case& c : bad) {
        ToxAnimatedIcon icon;
        EXPECT_FALSE(icon.LoadFromData(c.data)) << c.name;
        EXPECT_TRUE(icon.Empty()) << c.name;
    }

    // Tables longer than their 128 entries keep what fits and skip the rest.
    QByteArray longRates;
    // 150 entries valued 1 to 150, so entry 127 holds 128 and only the first 128 fit.
    for (uint32_t i = 0; i < 150; ++i) longRates += le32(i + 1);
    ToxAnimatedIcon longTables;
    ASSERT_TRUE(longTables.LoadFromData(riff(anih + chunk("rate", longRates) + chunk("seq ", longRates) + frameList)));
    EXPECT_EQ(longTables.Rate(127), 128u);
    EXPECT_EQ(longTables.Sequence(127), 128u);
    // With both oversized tables skipped, the frame list is still found and its frame read whole.
    EXPECT_EQ(longTables.FrameSize(0), 744u);

    // A frame chunk shorter than the smallest icon ends the list; the frames before it
    // stay, and they are the count, whatever the header says.
    const QByteArray shortFrame = chunk("icon", QByteArray(300, '\0'));
    ToxAnimatedIcon shortList;
    ASSERT_TRUE(shortList.LoadFromData(riff(chunk("anih", le32(36) + le32(3) + QByteArray(28, '\0')) +
                                            chunk("LIST", "fram" + chunk("icon", iconFile16(Qt::red)) + shortFrame))));
    // The header promises 3, but only the frame before the short chunk is counted.
    EXPECT_EQ(shortList.GetFrameCount(), 1);
    EXPECT_EQ(shortList.FrameSize(0), 744u);
    EXPECT_EQ(shortList.FrameSize(1), 0u);
}

TEST(AnimatedIcon, RefusesWhatIsNotAnAnimatedIconAndKeepsThePicture) {
    const QByteArray good = aniFile(threeFrames());
    QByteArray riffWave = good;
    // Bytes 8 to 11 hold the form type, after the RIFF tag and its length.
    riffWave.replace(8, 4, "WAVE");
    QByteArray bigEndianRiff = good;
    // With RIFX in place of the RIFF tag, the data is refused like any non-RIFF data, with the
    // same message.
    bigEndianRiff.replace(0, 4, "RIFX");
    const struct {
        const char* name;
        QByteArray data;
        QString error;
    } cases[] = {
        {"another RIFF form", riffWave, "Not an animated icon: the data is not a RIFF file of form ACON"},
        {"not RIFF", bigEndianRiff, "Not an animated icon: the data is not a RIFF file of form ACON"},
        {"a PNG file", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(40, '\0'),
         "Not an animated icon: the data is not a RIFF file of form ACON"},
        {"no header", chunk("RIFF", "ACON" + chunk("LIST", "fram" + chunk("icon", iconFile16(Qt::red)))),
         "Not an animated icon: the \"anih\" header is missing"},
        {"no frame list", chunk("RIFF", "ACON" + chunk("anih", le32(36) + le32(1) + QByteArray(28, '\0'))),
         "The animated icon holds no frame list"},
    };
    // Each refusal starts from a loaded three-frame icon, must give the exact message and must
    // leave the data and frames untouched.
    for (const auto& c : cases) {
        ToxAnimatedIcon icon;
        ASSERT_TRUE(icon.LoadFromData(good));
        QString error;
        EXPECT_FALSE(icon.LoadFromData(c.data, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(icon.Data(), good) << c.name;
        EXPECT_EQ(icon.GetFrameCount(), 3) << c.name;
    }
}

TEST(AnimatedIcon, WalksChunksByLengthSkippingWhatItDoesNotUse) {
    // An odd-length unknown chunk with its padding byte, an information list and an
    // unknown list between the header and the frame list; rates after them.
    QByteArray body = "ACON";
    // Size 36, frames 3, steps 3 and four zero fields, then 7 in the eighth field: the header rate
    // that Rate(3) reports below.
    body += chunk("anih", le32(36) + le32(3) + le32(3) + QByteArray(16, '\0') + le32(7) + le32(1));
    // Three data bytes plus the pad byte; the length says 3, so the reader must step over the pad
    // to reach the next chunk.
    body += chunk("junk", "odd", true);
    body += chunk("LIST", "INFO" + chunk("INAM", "Spin", true) + chunk("IART", "Ann", true));
    body += chunk("LIST", "abcd" + chunk("ICOP", "free", true));
    body += chunk("rate", le32(4) + le32(5) + le32(6));
    QByteArray frames = "fram";
    for (int i = 0; i < 3; ++i) frames += chunk("icon", iconFile16(kColours[i]));
    body += chunk("LIST", frames);
    ToxAnimatedIcon icon;
    QString error;
    ASSERT_TRUE(icon.LoadFromData(chunk("RIFF", body), &error)) << error.toStdString();
    EXPECT_EQ(icon.GetFrameCount(), 3);
    EXPECT_EQ(icon.Rate(2), 6u);
    EXPECT_EQ(icon.Rate(3), 7u) << "the header's rate for the frames the rate chunk leaves out";
    for (int i = 0; i < 3; ++i) {
        icon.SetCurrentFrame(i);
        EXPECT_EQ(centre(icon), kColours[i].rgb()) << i;
    }

    // A header that promises three frames over a list that holds one counts one.
    AniParts one;
    one.frameCount = 3;
    one.frames << iconFile16(Qt::red);
    // The same icon is loaded again, and the new file replaces its three frames.
    ASSERT_TRUE(icon.LoadFromData(aniFile(one)));
    EXPECT_EQ(icon.GetFrameCount(), 1);
}

TEST(AnimatedIcon, TheFrameCountIsTheFramesReadWhereverTheHeaderStands) {
    // A header after the frame list, promising 2,147,483,647 frames for one (842 bytes).
    QFile file(QStringLiteral(SKIN_TEST_DATA "/ani_corpus/anih-after-frames.ani"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Three frames, then a header that says one.
    QByteArray frames = "fram";
    for (int i = 0; i < 3; ++i) frames += chunk("icon", iconFile16(kColours[i]));
    // The header comes after the frame list and sets the rate 10 in its eighth field.
    const QByteArray threeThenHeader =
        chunk("RIFF", "ACON" + chunk("LIST", frames) +
                          chunk("anih", le32(36) + le32(1) + le32(1) + QByteArray(16, '\0') + le32(10) + le32(1)));
    const struct {
        const char* name;
        QByteArray data;
        int frames;
    } cases[] = {{"842-byte file", file.readAll(), 1}, {"three frames, header says one", threeThenHeader, 3}};
    for (const auto& c : cases) {
        ToxAnimatedIcon icon;
        QString error;
        ASSERT_TRUE(icon.LoadFromData(c.data, &error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(icon.GetFrameCount(), c.frames) << c.name;
        // The header's stored frame count is replaced by the number of frames read, whether the
        // header said more or fewer.
        EXPECT_EQ(int(icon.Header().frameCount), c.frames) << c.name;
        EXPECT_EQ(icon.Rate(0), 10u) << c.name;
        // The last counted frame can be selected, so selection uses the same count.
        icon.SetCurrentFrame(c.frames - 1);
        EXPECT_EQ(icon.GetCurrentFrame(), c.frames - 1) << c.name;
        // No slot past the count holds a size.
        EXPECT_EQ(icon.FrameSize(c.frames), 0u) << c.name;
    }
}

TEST(AnimatedIcon, ImagesLargerThanFourKilobytesAreShown) {
    AniParts parts;
    parts.frames << iconFile32(Qt::magenta);
    ToxAnimatedIcon icon;
    ASSERT_TRUE(icon.LoadFromData(aniFile(parts)));
    // 4264 = 40 header + 4096 pixel + 128 mask bytes, more than 4096.
    EXPECT_EQ(icon.FrameSize(0), 4264u);
    EXPECT_EQ(centre(icon), QColor(Qt::magenta).rgb());
}

TEST(AnimatedIcon, PicturesLoadAniFilesByExtension) {
    QTemporaryDir dir;
    // The extension is in upper case and still picks the animated reader.
    const QString path = dir.filePath(QStringLiteral("spin.ANI"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aniFile(threeFrames()));
    f.close();
    Picture picture;
    ASSERT_TRUE(picture.LoadFromFile(path));
    EXPECT_EQ(picture.kind(), Picture::Kind::Animated);
    EXPECT_EQ(picture.Width(), 32);
    EXPECT_EQ(Picture::FileFormatDescription(QStringLiteral("ani")), QStringLiteral("Animated Icon"));

    QFile bad(dir.filePath(QStringLiteral("bad.ani")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Four bytes only: the RIFF tag with no length after it.
    bad.write("RIFF");
    bad.close();
    QString error;
    EXPECT_FALSE(picture.LoadFromFile(bad.fileName(), &error));
    EXPECT_EQ(error, QStringLiteral("Stream read error"));
    // The failed load leaves the picture animated from the earlier file.
    EXPECT_EQ(picture.kind(), Picture::Kind::Animated);
}

}  // namespace
