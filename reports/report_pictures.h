#pragma once
// The pictures of the county report titles, drawn by the program.
#include <QImage>

namespace reports {

// The title picture (200 x 142): the award's emblem.
QImage titlePicture();
// The legend picture (140 x 37) beside the red and green swatches.
QImage legendPicture();

}  // namespace reports
