#pragma once
// The reference page on Alaska's judicial districts that the Alaska list opens in the
// browser: the list's boroughs and census areas under their four districts, and a map
// of the Census areas coloured by district. Built with the program and installed beside it.
#include "topology.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace mapgen {

// The page's title; the list finds the browser window by a part of it.
inline constexpr char kAlaskaPageTitle[] = "Alaska Judicial Districts and Boroughs";

struct AlaskaDistrictEntry {
    QString district;     // "FIRST SOUTHEASTERN", ...
    QStringList fips;     // the Census areas the district stands for (the seed file's fips column)
    QStringList boroughs; // the names the list window shows under the district, in its order
    QColor colour;        // the district's colour on the map and beside its heading
};

// The text of the list window's memo, read from its form design (the plainText of Memo1).
// Throws std::runtime_error when the file cannot be read or holds no such text.
QString readAlaskaListText(const QString& uiPath);

// Fills the boroughs of each district from the list's text: a line whose trimmed text is
// a district's name starts that district; every other non-blank line is a borough of the
// district above it; the districts take the list's order. Throws when a borough stands
// before any district, or a district is missing from the list, named twice or has no borough.
void fillAlaskaBoroughs(const QString& listText, std::vector<AlaskaDistrictEntry>& districts);

// The Census areas of the districts, filled with their district's colour; borders between
// areas of one district thin, those between districts and the coast black.
// Throws when a district's Census code has no outline.
QImage drawAlaskaDistrictMap(const Topology& topology, const std::vector<AlaskaDistrictEntry>& districts);

// The page, in UTF-8; imageName is the map's file name beside it.
QByteArray alaskaPageHtml(const std::vector<AlaskaDistrictEntry>& districts, const QString& imageName, QSize imageSize);

}  // namespace mapgen
