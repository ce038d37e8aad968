#pragma once
// County names as other logging programs write them, turned into the one spelling
// the county table stores ("ST CLAIR" gives "ST. CLAIR", "MC HENRY" gives "MCHENRY",
// an Alaska borough gives its judicial district).
#include <QString>
#include <utility>
#include <vector>

namespace adif {

// The stored spelling of a county name read from a CNTY value. First the whole-name
// replacements; then the spelling of real exports is evened out (letters with
// diacritics, case, blanks, SAINT and ST for "ST.", apostrophes left out) and the
// replacements are tried once more; then Alaska's boroughs give their district.
// A name no rule knows comes back in that evened-out spelling, which leaves every
// stored name as it is. The state plays no part.
QString NormaliseCountyName(const QString& name);

// The evened-out spelling alone.
QString commonCountySpelling(const QString& name);

// The whole-name replacements, as (written, stored) pairs.
const std::vector<std::pair<QString, QString>>& countyNameReplacements();

}  // namespace adif
