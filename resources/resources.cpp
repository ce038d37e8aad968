/*
 * Registers the program's built-in resource collections and looks up its pictures by name under
 * ":/maps/", converted to RGB32. A picture that is not there comes back as a null image.
 */
#include "resources/resources.h"

#include <QRegularExpression>

// Outside any namespace, as the resource registration requires.
static void initMapResources() {
    Q_INIT_RESOURCE(maps);
    Q_INIT_RESOURCE(desktop);
}

namespace resources {

namespace {
QImage load(const QString& name) {
    const QImage image(QStringLiteral(":/maps/") + name + QStringLiteral(".png"));
    // Conversion is skipped for a missing picture, so the caller gets a plain null image.
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}
}  // namespace

void init() {
    // The function-local static runs initMapResources on the first call only, so later calls do
    // nothing.
    static const bool registered = (initMapResources(), true);
    (void)registered;
}

QImage stateMap(const QString& sigla) {
    static const QRegularExpression code(QStringLiteral("^[A-Z]{2}$"));
    // Only two capital letters reach the look-up: "ny" or "NYC" give a null image without touching
    // the resources.
    return code.match(sigla).hasMatch() ? load(sigla) : QImage();
}

QImage usaMap() { return load(QStringLiteral("USA")); }

QIcon programIcon() {
    init();
    QIcon icon;
    for (const char* size : {"48", "256"})
        icon.addFile(QStringLiteral(":/desktop/vozaza-rozazar-") + QLatin1String(size) + QStringLiteral(".png"));
    return icon;
}

}  // namespace resources
