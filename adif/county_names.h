#pragma once
// County names as other logging programs write them, turned into the one spelling
// the county table stores ("ST CLAIR" gives "ST. CLAIR", "MC HENRY" gives "MCHENRY",
// an Alaska borough gives its judicial district).
#include <QString>
#include <utility>
#include <vector>

namespace adif {

// The stored spelling of a county name read from a CNTY value (upper case,
// trimmed). A name no rule knows comes back unchanged. The state plays no part.
QString NormaliseCountyName(const QString& name);

// The whole-name replacements, as (written, stored) pairs.
const std::vector<std::pair<QString, QString>>& countyNameReplacements();

}  // namespace adif
