#pragma once
// Help contexts of the skinned controls: a widget's help context is its "helpContext"
// property; showing one goes through a handler that the program (or a test) sets.
#include <functional>

class QWidget;

namespace skin {

int HelpContextOf(const QWidget* widget);
void SetHelpContext(QWidget* widget, int context);
// The first of the widget and its parents with a help context (nullptr: none).
QWidget* HelpContextOwner(QWidget* widget);
// popup: a small pop-up help window rather than the help document's page.
void ShowHelpContext(int context, bool popup);
void SetHelpHandler(std::function<void(int context, bool popup)> handler);

}  // namespace skin
