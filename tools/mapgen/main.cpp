// Draws the state maps and the USA map into resources/maps/, and writes each
// county's seed pixel and each state's point on the USA map into the x1/y1
// columns of data/counties.csv and data/states.csv. Run from a build folder:
//   mapgen <project folder>
#include "seed_table.h"
#include "state_map.h"
#include "topology.h"
#include "usa_map.h"

#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

using namespace mapgen;

// "NEW YORK" -> "New York"
QString titleCase(const QString& upper) {
    // Lower-cases everything, then upper-cases the first letter of each space-separated word:
    // "DISTRICT OF COLUMBIA" becomes "District Of Columbia", and empty words from doubled spaces
    // keep the spacing.
    QStringList words = upper.toLower().split(QLatin1Char(' '));
    for (QString& w : words)
        if (!w.isEmpty()) w[0] = w[0].toUpper();
    return words.join(QLatin1Char(' '));
}

// The PNG at path is replaced only when encoding and commit both succeed; otherwise the old file
// stays and a runtime_error names the path.
void savePng(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG", 9) || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

int run(const QString& root) {
    const Topology topology = readTopology(root + QStringLiteral("/data/us-atlas/counties-10m.json"));
    const QString countiesPath = root + QStringLiteral("/data/counties.csv");
    const QString statesPath = root + QStringLiteral("/data/states.csv");
    SeedTable counties = SeedTable::read(countiesPath);
    SeedTable states = SeedTable::read(statesPath);

    std::map<QString, QImage> maps;
    std::vector<UsaState> usa;
    for (int s = 0; s < states.rowCount(); ++s) {
        const QString sigla = states.value(s, QStringLiteral("sigla"));
        // Louisiana's rows get " Parish " in the label lines, every other state " County ".
        const bool parishes = sigla == QStringLiteral("LA");
        StateSpec spec;
        spec.caption = titleCase(states.value(s, QStringLiteral("state")));
        // With this set, negative longitudes are shifted by 360 before projecting, so land on both
        // sides of the 180th meridian stays together.
        spec.acrossDateLine = sigla == QStringLiteral("AK");
        spec.labelLines << QStringLiteral(" confirmed by WB0WWW/MM ");
        // rows and spec.rows grow together in file order, so seeds[i] from drawStateMap belongs to
        // county row rows[i].
        std::vector<int> rows;
        for (int r = 0; r < counties.rowCount(); ++r) {
            if (counties.value(r, QStringLiteral("sigla")) != sigla) continue;
            rows.push_back(r);
            const QString county = counties.value(r, QStringLiteral("county"));
            spec.rows.push_back(counties.value(r, QStringLiteral("fips")).split(QLatin1Char(' '), Qt::SkipEmptyParts));
            // An empty fips cell is refused here; the front() calls below rely on every entry
            // having a code.
            if (spec.rows.back().isEmpty()) throw std::runtime_error("no Census code for " + county.toStdString());
            spec.labelLines << QStringLiteral(" ") + county + (parishes ? QStringLiteral(" Parish ") : QStringLiteral(" County "));
        }
        if (rows.empty()) throw std::runtime_error("no counties for " + sigla.toStdString());
        // The state code is the first two characters of the first county's first Census code, so
        // "06037" gives "06".
        spec.stateFips = spec.rows.front().front().left(2);

        const StateMap map = drawStateMap(topology, spec);
        QStringList unseeded;
        for (size_t i = 0; i < rows.size(); ++i) {
            counties.setValue(rows[i], QStringLiteral("x1"), QString::number(map.seeds[i].x()));
            counties.setValue(rows[i], QStringLiteral("y1"), QString::number(map.seeds[i].y()));
            // A seed of (0,0) marks a county that got no pixel of its own; it is still written as
            // 0 and 0 and listed in the printed line.
            if (map.seeds[i].isNull()) unseeded << counties.value(rows[i], QStringLiteral("county"));
        }
        std::printf("%s %dx%d, %zu counties, %d silver parts%s%s\n", qPrintable(sigla), map.image.width(), map.image.height(),
                    rows.size(), map.silverParts, unseeded.isEmpty() ? "" : ", no seed: ", qPrintable(unseeded.join(", ")));
        // The images are kept by sigla; usa follows the states file's row order, which the points
        // loop below relies on.
        maps[sigla] = map.image;
        usa.push_back({sigla, spec.stateFips});
    }

    const UsaMap usaMap = drawUsaMap(topology, usa);
    // usaMap.points is indexed like usa, which got one entry per state row in order, so point s
    // belongs to row s.
    for (int s = 0; s < states.rowCount(); ++s) {
        states.setValue(s, QStringLiteral("x1"), QString::number(usaMap.points[s].x()));
        states.setValue(s, QStringLiteral("y1"), QString::number(usaMap.points[s].y()));
    }

    // Everything is drawn: only now replace the files.
    const QString folder = root + QStringLiteral("/resources/maps/");
    // If anything above threw, no file has been touched; only from here on are maps and tables
    // replaced.
    for (const auto& [sigla, image] : maps) savePng(image, folder + sigla + QStringLiteral(".png"));
    savePng(usaMap.image, folder + QStringLiteral("USA.png"));
    counties.write(countiesPath);
    states.write(statesPath);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Same start as the page tool: the offscreen platform unless one is set; exit code 2 for wrong
    // arguments, 1 for any exception.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mapgen <project folder>\n");
        return 2;
    }
    try {
        return run(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mapgen: %s\n", e.what());
        return 1;
    }
}
