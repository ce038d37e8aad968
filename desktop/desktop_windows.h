#pragma once
// The desktop's top-level windows, this program's and other programs' (a web page's
// browser window): listed with their titles, moved, kept on top and closed through the
// window manager. On an X11 display every program's windows are reached; elsewhere
// (Wayland, offscreen) this program's own windows only.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace core {

// A top-level window of the desktop; 0 is no window.
using DesktopWindow = quint64;

class DesktopWindows {
public:
    struct Entry {
        DesktopWindow window = 0;
        QString title;
    };
    virtual ~DesktopWindows() = default;

    // The top-level windows with their titles, from the first in the window manager's
    // order (the one in front) to the last.
    virtual std::vector<Entry> topLevelWindows() = 0;
    // The screen the windows are placed on.
    virtual QRect screenGeometry() = 0;
    // Asks for the window to stand with its frame (the manager's decoration included) at
    // frame; a maximized window is restored to be placed.
    virtual void moveResize(DesktopWindow window, const QRect& frame) = 0;
    // Keeps the window above the others.
    virtual void keepAbove(DesktopWindow window) = 0;
    // Shows the window in front and gives it the focus.
    virtual void activate(DesktopWindow window) = 0;
    // Asks the window to close, as its own close button would; a program that asks the
    // user first still does.
    virtual void close(DesktopWindow window) = 0;
};

// The desktop the program runs on: the X11 display when Qt shows the windows there,
// else this program's own windows.
DesktopWindows& desktopWindows();
// Puts another desktop in its place (tests); nullptr restores the real one.
void setDesktopWindows(DesktopWindows* desktop);

// The desktop of an X11 display ("" for $DISPLAY) through its EWMH window manager;
// nullptr when the display cannot be opened.
std::unique_ptr<DesktopWindows> connectX11Desktop(const QByteArray& display);

}  // namespace core
