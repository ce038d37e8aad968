#pragma once
// The version texts the About window shows and the update check compares.
#include <QString>

namespace logbook {

inline const QString kProgramVersion = QStringLiteral("3.5");
inline const QString kUpdaterVersion = QStringLiteral("1.0");

}  // namespace logbook
