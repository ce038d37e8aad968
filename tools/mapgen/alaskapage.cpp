// Builds the reference page on Alaska's judicial districts that the program installs
// beside itself: the list window's boroughs under their districts and a map of the
// Census areas coloured by district. Run by the build:
//   alaskapage <project folder> <page.html> <map.png>
#include "alaska_page.h"
#include "seed_table.h"
#include "topology.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

using namespace mapgen;

// Calls write only after the file opens, and commits only when write reports success, so a failed
// write leaves whatever was at path untouched.
void save(const QString& path, const std::function<bool(QSaveFile&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

int run(const QString& root, const QString& pagePath, const QString& imagePath) {
    // The districts' colours, in the order the list shows them.
    static const QColor colours[] = {QColor(0x8c, 0xc6, 0x8a), QColor(0x86, 0xaf, 0xe0), QColor(0xf0, 0xc2, 0x6e),
                                     QColor(0xe3, 0x96, 0x9a)};
    const SeedTable counties = SeedTable::read(root + QStringLiteral("/data/counties.csv"));
    std::vector<AlaskaDistrictEntry> districts;
    // Each AK row of the seed file becomes one district, in file order, with its fips cell split
    // on spaces; boroughs and colour stay empty until the list and the palette fill them.
    for (int r = 0; r < counties.rowCount(); ++r)
        if (counties.value(r, QStringLiteral("sigla")) == QStringLiteral("AK"))
            districts.push_back({counties.value(r, QStringLiteral("county")),
                                 counties.value(r, QStringLiteral("fips")).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                                 {}, {}});
    // A missing or extra AK row stops the run here, before anything is read from the list or
    // drawn.
    if (districts.size() != std::size(colours))
        throw std::runtime_error("the seed file holds " + std::to_string(districts.size()) + " Alaska districts, not 4");
    fillAlaskaBoroughs(readAlaskaListText(root + QStringLiteral("/adif/alaska_window.ui")), districts);
    // Colours are handed out only after fillAlaskaBoroughs, which by its declaration puts the
    // districts in the list's order, so colour d goes to the d-th district the list shows.
    for (size_t d = 0; d < districts.size(); ++d) districts[d].colour = colours[d];

    const Topology topology = readTopology(root + QStringLiteral("/data/us-atlas/counties-10m.json"));
    const QImage map = drawAlaskaDistrictMap(topology, districts);
    const QByteArray html = alaskaPageHtml(districts, QFileInfo(imagePath).fileName(), map.size());
    // The map is saved before the page, so when the PNG cannot be written the page that names it
    // is not replaced either.
    save(imagePath, [&](QSaveFile& f) { return map.save(&f, "PNG"); });
    save(pagePath, [&](QSaveFile& f) { return f.write(html) == html.size(); });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A platform already set in the environment is kept; otherwise the offscreen one lets
    // QGuiApplication start without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: alaskapage <project folder> <page.html> <map.png>\n");
        return 2;
    }
    try {
        return run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "alaskapage: %s\n", e.what());
        return 1;
    }
}
