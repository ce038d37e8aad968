#pragma once
// A picture property of the skinned controls: empty, a bitmap, an icon, or an animated
// graphic. Loading a file picks the kind by the file's extension; the animated icon is
// registered for "ani".
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class QPainter;

namespace skin {

class ToxAnimatedGraphic;

class Picture : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, Bitmap, Icon, Animated };

    explicit Picture(QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    // Holds a graphic that is not empty.
    bool HasGraphic() const;
    int Width() const;
    int Height() const;

    void SetBitmap(const QImage& image);
    void SetIcon(const QImage& image);
    void SetGraphic(ToxAnimatedGraphic* graphic);  // takes it over
    void Clear();
    void Assign(const Picture& other);
    // Loads by extension: a registered format, ".ico" as an icon, else a bitmap.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);

    const QImage& Image() const { return image_; }
    ToxAnimatedGraphic* Graphic() const { return graphic_; }
    // The picture as an image with its transparency: a bitmap without an alpha channel
    // leaves out the colour of its bottom-left pixel; icons at 16 by 16 when small.
    QImage Render(bool smallIcons = false) const;
    QSize DrawSize(bool smallIcons = false) const;

    using Factory = std::function<ToxAnimatedGraphic*(QObject* parent)>;
    static void RegisterFileFormat(const QString& extension, const QString& description, Factory factory);
    static QString FileFormatDescription(const QString& extension);

signals:
    void Changed();

private:
    void Reset();

    Kind kind_ = Kind::None;
    QImage image_;
    ToxAnimatedGraphic* graphic_ = nullptr;
};

// A bitmap with its transparent colour (the bottom-left pixel) left out, unless it
// carries an alpha channel of its own.
QImage TransparentBitmap(const QImage& image);

}  // namespace skin
