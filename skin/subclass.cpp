/*
 * Implements the hook as a Qt event filter on the control: hooked_ records whether the filter is
 * installed, so it is never installed or removed twice, and eventFilter passes the control's
 * events to WndProc only while Enabled.
 */
#include "skin/subclass.h"

#include <QWidget>

namespace skin {

ToxBaseSubClass::ToxBaseSubClass(QObject* owner) : QObject(owner) {}

ToxBaseSubClass::~ToxBaseSubClass() { Unhook(); }

void ToxBaseSubClass::Hook() {
    if (!hooked_ && control_) {
        control_->installEventFilter(this);
        hooked_ = true;
    }
}

void ToxBaseSubClass::Unhook() {
    if (hooked_ && control_) control_->removeEventFilter(this);
    hooked_ = false;
}

void ToxBaseSubClass::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    on ? Hook() : Unhook();
    Changed();
}

void ToxBaseSubClass::SetControl(QWidget* control) {
    if (!control || control == control_) return;
    Unhook();
    control_ = control;
    if (enabled_) Hook();
}

// Clearing enabled_ first makes SetEnabled see a change, so an enabled hook is installed again and
// Changed runs.
void ToxBaseSubClass::Rehook() {
    const bool was = enabled_;
    Unhook();
    enabled_ = false;
    SetEnabled(was);
}

bool ToxBaseSubClass::WndProc(QEvent*) { return false; }

bool ToxBaseSubClass::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && enabled_) return WndProc(event);
    return QObject::eventFilter(watched, event);
}

}  // namespace skin
