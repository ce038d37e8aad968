#include "resources/resources.h"

#include <QRegularExpression>

// Outside any namespace, as the resource registration requires.
static void initMapResources() { Q_INIT_RESOURCE(maps); }

namespace resources {

namespace {
QImage load(const QString& name) {
    const QImage image(QStringLiteral(":/maps/") + name + QStringLiteral(".png"));
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}
}  // namespace

void init() {
    static const bool registered = (initMapResources(), true);
    (void)registered;
}

QImage stateMap(const QString& sigla) {
    static const QRegularExpression code(QStringLiteral("^[A-Z]{2}$"));
    return code.match(sigla).hasMatch() ? load(sigla) : QImage();
}

QImage usaMap() { return load(QStringLiteral("USA")); }

}  // namespace resources
