#pragma once
// Animated pictures: the abstract animated graphic that the picture button steps with
// its animation timer, and the animated icon (.ANI, a RIFF file of form type ACON)
// that keeps the whole file and shows one frame of it at a time.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QIODevice;
class QPainter;
class QPoint;

namespace skin {

// A picture that shows one frame at a time and moves on with AniStep.
class ToxAnimatedGraphic : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int GetFrameCount() const = 0;
    virtual int GetCurrentFrame() const = 0;
    virtual void SetCurrentFrame(int index) = 0;
    virtual bool GetAnimate() const = 0;
    virtual bool GetLoop() const = 0;
    virtual void SetAnimate(bool on) = 0;
    virtual void SetLoop(bool on) = 0;
    virtual void AniStep() = 0;  // one tick (20 ms) of the animation clock
    virtual void AniReset() = 0;

    virtual bool Empty() const = 0;
    virtual QSize Size() const = 0;
    virtual void Draw(QPainter& painter, const QPoint& topLeft) = 0;
    virtual QImage FrameImage() = 0;  // the frame shown, with its transparency
    virtual ToxAnimatedGraphic* Clone(QObject* parent) const = 0;

signals:
    // The picture changed (another frame, or new data): the owner repaints.
    void Changed();
};

// The animated icon (.ANI). Loading checks the data: it must be a RIFF file of form
// ACON with an "anih" header and a frame list; its chunks are walked by their lengths
// (with the padding byte after an odd one), and chunks the icon does not use, such as
// an information list, are skipped. Loading never reads past the data: a file that
// ends too early or whose chunk sizes point beyond it is refused with "Stream read
// error". A refused file leaves the icon as it was. The frame count is the number of
// frames read from the frame list (at most 64), whatever the header says.
class ToxAnimatedIcon : public ToxAnimatedGraphic {
    Q_OBJECT
public:
    static constexpr int MaxFrames = 64;
    static constexpr int TableEntries = 128;
    static constexpr int SmallestFrameChunk = 766;  // a 32 by 32 icon in 16 colours

    // The nine fields of the "anih" chunk.
    struct AniHeader {
        uint32_t headerSize = 0, frameCount = 0, stepCount = 0, width = 0, height = 0;
        uint32_t bitCount = 0, planes = 0, displayRate = 0, flags = 0;
    };

    explicit ToxAnimatedIcon(QObject* parent = nullptr);

    int GetFrameCount() const override;
    int GetCurrentFrame() const override { return current_; }
    void SetCurrentFrame(int index) override;
    bool GetAnimate() const override { return animate_; }
    bool GetLoop() const override { return loop_; }
    void SetAnimate(bool on) override { animate_ = on; }
    void SetLoop(bool on) override { loop_ = on; }
    void AniStep() override;
    void AniReset() override { SetCurrentFrame(0); }

    bool Empty() const override { return !loaded_; }
    QSize Size() const override { return {32, 32}; }
    void Draw(QPainter& painter, const QPoint& topLeft) override;
    QImage FrameImage() override;
    ToxAnimatedGraphic* Clone(QObject* parent) const override;

    // Loads a whole .ANI file; no change notification. False (with the reason) when the
    // data is malformed.
    bool LoadFromData(const QByteArray& data, QString* error = nullptr);
    bool LoadFromStream(QIODevice& stream, QString* error = nullptr);
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    // Writes the .ANI file as loaded.
    void SaveToStream(QIODevice* stream) const;
    // The stored record of the graphic: the "oxAniProps" header with the two flags,
    // then the .ANI file. Reading also accepts bare .ANI data (flags unchanged).
    void WriteData(QIODevice* stream) const;
    bool ReadData(QIODevice* stream, QString* error = nullptr);
    // Copies another animated icon (or, given nothing, becomes empty).
    void Assign(const ToxAnimatedIcon* other);

    const QByteArray& Data() const { return data_; }
    const AniHeader& Header() const { return header_; }
    uint32_t FrameOffset(int i) const { return frameOffsets_.at(i); }
    uint32_t FrameSize(int i) const { return frameSizes_.at(i); }
    uint32_t Rate(int i) const { return rates_.at(i); }
    uint32_t Sequence(int i) const { return sequence_.at(i); }
    int TickCounter() const { return ticks_; }

private:
    struct Parsed;
    static bool Parse(const QByteArray& data, Parsed& into, QString* error);
    void Take(const QByteArray& data, const Parsed& parsed);

    std::array<uint32_t, MaxFrames> frameOffsets_{};
    std::array<uint32_t, MaxFrames> frameSizes_{};
    std::array<uint32_t, TableEntries> rates_{};
    std::array<uint32_t, TableEntries> sequence_{};
    AniHeader header_;
    QByteArray data_;
    bool loaded_ = false;
    int current_ = 0;
    int ticks_ = 0;
    bool loop_ = true;
    bool animate_ = true;
    // The image of the frame last drawn.
    QImage frameImage_;
    int cachedFrame_ = -1;
};

}  // namespace skin
