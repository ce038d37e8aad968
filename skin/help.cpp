/*
 * Help contexts are stored as a widget property, and showing one goes to a single replaceable
 * handler. The handler lives in a function-local static, so it exists before anyone sets it, and
 * ShowHelpContext does nothing until SetHelpHandler installs a callable.
 */
#include "skin/help.h"

#include <QVariant>
#include <QWidget>

namespace skin {

namespace {
std::function<void(int, bool)>& handler() {
    static std::function<void(int, bool)> h;
    return h;
}
}  // namespace

// A null widget gives 0, and so does a widget without the property, because toInt of an invalid
// QVariant is 0. HelpContextOwner treats 0 as "no context" and moves on to the parent.
int HelpContextOf(const QWidget* widget) { return widget ? widget->property("helpContext").toInt() : 0; }

void SetHelpContext(QWidget* widget, int context) { widget->setProperty("helpContext", context); }

QWidget* HelpContextOwner(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (HelpContextOf(w) != 0) return w;
    return nullptr;
}

void ShowHelpContext(int context, bool popup) {
    if (handler()) handler()(context, popup);
}

void SetHelpHandler(std::function<void(int, bool)> h) { handler() = std::move(h); }

}  // namespace skin
