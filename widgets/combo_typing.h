#pragma once
// Typing in a drop-down list (a combo box that takes no text) selects by prefix: the
// letters typed one after another make one prefix, matched without regard to case from
// the start of each item's text, so "SSB" selects SSB and "SSB/" selects SSB/M. A pause
// as long as the keyboard input interval starts a new prefix.

class QComboBox;

namespace core {

// Installs the prefix typing on the box, once; an editable box is left as it is.
void typeToSelectByPrefix(QComboBox* box);

}  // namespace core
