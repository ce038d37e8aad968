#pragma once
// The program's own pictures, drawn when first needed.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace core {

// The start window's background picture.
QPixmap startPicture(const QSize& size);
// A panel's background picture in the given tint.
QPixmap panelPicture(const QSize& size, const QColor& tint);
// A tool-bar icon: the icon theme's icon of that name, else a drawn badge with the letter.
QIcon commandIcon(const QString& themeName, QChar letter, const QColor& colour);

}  // namespace core
