#pragma once
// Alaska's boroughs and census areas grouped into the four judicial districts that
// stand as Alaska's counties.
// Pure functions over a fixed list: any thread, no SQL, nothing thrown; the list lives
// for the program.
#include <QString>
#include <QStringList>
#include <vector>

namespace core {

struct AlaskaDistrict {
    QString district;     // "FIRST SOUTHEASTERN", ...
    QStringList markers;  // texts looked for anywhere in an upper-cased borough name
};

// The four districts in the order they are tested.
const std::vector<AlaskaDistrict>& alaskaDistricts();

// The district of a borough or census-area name, or an empty text. A name that
// matches several districts gives the last of them; a district's own name gives itself.
QString AlaskaDistrictOf(const QString& name);

}  // namespace core
