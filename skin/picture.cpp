/*
 * Implements Picture, where kind_ decides whether image_ or graphic_ is the one in use. Every
 * setter first calls Reset to return to Kind::None and ends by emitting Changed once. An animated
 * graphic is reparented to the picture, and its own Changed is forwarded. Loading looks up the
 * lowercased extension in a lazily built format registry, which starts with "ani", and falls back
 * to QImageReader for any other extension.
 */
#include "skin/picture.h"

#include "skin/animated_icon.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <memory>

namespace skin {

namespace {

struct Format {
    QString description;
    Picture::Factory factory;
};

// Built on first use. RegisterFileFormat with an extension that is already present replaces its
// entry, because QHash::insert overwrites.
QHash<QString, Format>& formats() {
    static QHash<QString, Format> registry{
        {QStringLiteral("ani"),
         {QStringLiteral("Animated Icon"), [](QObject* parent) { return new ToxAnimatedIcon(parent); }}},
    };
    return registry;
}

}  // namespace

QImage TransparentBitmap(const QImage& image) {
    // A null image, or one with its own alpha channel, is returned unchanged.
    if (image.isNull() || image.hasAlphaChannel()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // The key compares only RGB, because the alpha byte is masked off. Every pixel with the same
    // RGB as the bottom-left pixel becomes 0, which is fully transparent.
    const QRgb key = out.pixel(0, out.height() - 1) & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return out;
}

Picture::Picture(QObject* parent) : QObject(parent) {}

bool Picture::HasGraphic() const {
    switch (kind_) {
    case Kind::None: return false;
    case Kind::Animated: return !graphic_->Empty();
    default: return !image_.isNull();
    }
}

int Picture::Width() const { return kind_ == Kind::Animated ? graphic_->Size().width() : image_.width(); }
int Picture::Height() const { return kind_ == Kind::Animated ? graphic_->Size().height() : image_.height(); }

void Picture::Reset() {
    // The graphic is a child of this picture, and deleting it also drops the forwarded Changed
    // connection.
    delete graphic_;
    graphic_ = nullptr;
    image_ = QImage();
    kind_ = Kind::None;
}

void Picture::SetBitmap(const QImage& image) {
    Reset();
    image_ = image;
    // A null image leaves the kind at None, so HasGraphic returns false, but Changed is still
    // emitted.
    kind_ = image.isNull() ? Kind::None : Kind::Bitmap;
    emit Changed();
}

void Picture::SetIcon(const QImage& image) {
    Reset();
    image_ = image;
    kind_ = image.isNull() ? Kind::None : Kind::Icon;
    emit Changed();
}

void Picture::SetGraphic(ToxAnimatedGraphic* graphic) {
    Reset();
    if (graphic) {
        graphic->setParent(this);
        graphic_ = graphic;
        kind_ = Kind::Animated;
        connect(graphic, &ToxAnimatedGraphic::Changed, this, &Picture::Changed);
    }
    emit Changed();
}

void Picture::Clear() {
    Reset();
    emit Changed();
}

void Picture::Assign(const Picture& other) {
    if (&other == this) return;
    switch (other.kind_) {
    case Kind::None: Clear(); break;
    case Kind::Bitmap: SetBitmap(other.image_); break;
    case Kind::Icon: SetIcon(other.image_); break;
    // Clone gives an independent copy, and SetGraphic reparents it to this picture.
    case Kind::Animated: SetGraphic(other.graphic_->Clone(nullptr)); break;
    }
}

bool Picture::LoadFromFile(const QString& fileName, QString* error) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    const auto it = formats().constFind(ext);
    if (it != formats().cend()) {
        // The unique_ptr deletes the graphic if loading fails. Ownership passes to SetGraphic only
        // on success.
        std::unique_ptr<ToxAnimatedGraphic> graphic(it->factory(nullptr));
        auto* ani = qobject_cast<ToxAnimatedIcon*>(graphic.get());
        // Only a ToxAnimatedIcon loads from the file. A graphic from any other registered factory
        // is installed as the factory made it, and the call reports success.
        if (ani && !ani->LoadFromFile(fileName, error)) return false;
        SetGraphic(graphic.release());
        return true;
    }
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error) *error = reader.errorString();
        return false;
    }
    // ext is already lowercased, so "X.ICO" also loads as an icon.
    if (ext == QLatin1String("ico"))
        SetIcon(image);
    else
        SetBitmap(image);
    return true;
}

QSize Picture::DrawSize(bool smallIcons) const {
    // smallIcons affects icons only. Bitmaps and animations keep their own size.
    if (kind_ == Kind::Icon && smallIcons) return {16, 16};
    return {Width(), Height()};
}

QImage Picture::Render(bool smallIcons) const {
    switch (kind_) {
    case Kind::None: return {};
    case Kind::Bitmap: return TransparentBitmap(image_);
    case Kind::Icon:
        // Forced to exactly 16 by 16 regardless of aspect ratio, with smooth filtering.
        return smallIcons ? image_.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image_;
    case Kind::Animated: return graphic_->FrameImage();
    }
    return {};
}

void Picture::RegisterFileFormat(const QString& extension, const QString& description, Factory factory) {
    formats().insert(extension.toLower(), {description, std::move(factory)});
}

QString Picture::FileFormatDescription(const QString& extension) {
    return formats().value(extension.toLower()).description;
}

}  // namespace skin
