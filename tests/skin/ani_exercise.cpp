/*
 * Runs one input through the animated icon and reports the first broken rule as text, or returns
 * an empty string. A one-frame fixture is loaded first so that a refused load can be compared
 * against it. An accepted load is checked slot by slot, drawn frame by frame and stepped. It is
 * then written as a stored record and read back into a fresh icon.
 */
#include "ani_exercise.h"

#include "ani_bytes.h"
#include "skin/animated_icon.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace skintest {

QString exerciseAni(const QByteArray& data) {
    skin::ToxAnimatedIcon icon;
    AniParts before;
    before.frames << iconFile16(Qt::red);
    const QByteArray held = aniFile(before);
    if (!icon.LoadFromData(held)) return QStringLiteral("the fixture does not load");

    QString error;
    if (!icon.LoadFromData(data, &error)) {
        if (error.isEmpty()) return QStringLiteral("refused without a reason");
        if (icon.Data() != held || icon.GetFrameCount() != 1) return QStringLiteral("a refused load changed the icon");
        return {};
    }
    if (icon.GetFrameCount() < 0 || icon.GetFrameCount() > skin::ToxAnimatedIcon::MaxFrames)
        return QStringLiteral("frame count %1").arg(icon.GetFrameCount());
    for (int i = 0; i < skin::ToxAnimatedIcon::MaxFrames; ++i) {
        // The offset is widened to 64 bits before the size is added, so a huge offset plus size
        // cannot wrap round and pass.
        if (qint64(icon.FrameOffset(i)) + icon.FrameSize(i) > icon.Data().size())
            return QStringLiteral("frame %1 lies outside the data").arg(i);
        if (i >= icon.GetFrameCount() && icon.FrameSize(i) != 0)
            return QStringLiteral("frame %1 beyond the frame count %2").arg(i).arg(icon.GetFrameCount());
    }

    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    for (int i = 0; i < icon.GetFrameCount(); ++i) {
        icon.SetCurrentFrame(i);
        icon.Draw(painter, {4, 4});
    }
    for (int t = 0; t < 40; ++t) icon.AniStep();
    painter.end();

    QBuffer record;
    record.open(QIODevice::ReadWrite);
    icon.WriteData(&record);
    // Writing leaves the buffer at its end; reading needs it back at the start.
    record.seek(0);
    skin::ToxAnimatedIcon copy;
    if (!copy.ReadData(&record)) return QStringLiteral("the stored record does not read back");
    if (copy.Data() != icon.Data()) return QStringLiteral("the stored record changed the data");
    return {};
}

}  // namespace skintest
