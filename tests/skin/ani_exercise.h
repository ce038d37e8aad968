#pragma once
// Loads any bytes as an animated icon and uses whatever was loaded: every frame drawn,
// the clock stepped, the stored record written and read back. Shared by the mutation
// test and the libFuzzer target.
#include <QByteArray>
#include <QString>

namespace skintest {

// What went wrong with the icon, or an empty text: a refused load must leave the icon
// as it was, and a loaded one must keep its frames inside its data.
QString exerciseAni(const QByteArray& data);

}  // namespace skintest
