/*
 * Chooses the DesktopWindows the program uses. One set through setDesktopWindows wins; otherwise a
 * single one is made on first use: the X11 desktop when Qt's platform is xcb and connectX11Desktop
 * returns one, else OwnWindows. OwnWindows uses widget addresses as ids, and each call looks the
 * id up again among the current top-level widgets, so an id whose widget is gone does nothing.
 */
#include "desktop/desktop_windows.h"

#include "desktop/platform.h"

#include <QApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>

namespace core {

namespace {

// This program's own visible top-level windows, where other programs' windows cannot
// be reached.
class OwnWindows : public DesktopWindows {
public:
    std::vector<Entry> topLevelWindows() override {
        std::vector<Entry> list;
        // Hidden top-level widgets are left out; the order is QApplication's list.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) list.push_back({idOf(w), w->windowTitle()});
        return list;
    }

    QRect screenGeometry() override {
        const QScreen* screen = QApplication::primaryScreen();
        return screen ? screen->geometry() : QRect();
    }

    void moveResize(DesktopWindow window, const QRect& frame) override {
        QWidget* w = widget(window);
        if (!w) return;
        const QRect outer = outerGeometry(w);
        const QRect inner = w->geometry();
        // The margins are the frame's decoration around the widget. For example, an outer frame of
        // (0,0 800x600) with the widget at (8,30 784x562) gives margins 8, 30, 8, 8. A frame at
        // (100,100 800x600) then places the widget at (108,130 784x562). Frameless windows have
        // zero margins.
        const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                               outer.bottom() - inner.bottom());
        w->setGeometry(frame.marginsRemoved(margins));
        w->update();
    }

    void keepAbove(DesktopWindow window) override {
        if (QWidget* w = widget(window)) setStayOnTop(w);
    }

    void activate(DesktopWindow window) override {
        if (QWidget* w = widget(window)) {
            w->show();
            w->raise();
            w->activateWindow();
        }
    }

    void close(DesktopWindow window) override {
        // The close is queued, so it runs from the event loop and not inside the caller.
        if (QWidget* w = widget(window)) QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
    }

private:
    // An id is the widget's address; it is only ever compared, never used as a pointer.
    static DesktopWindow idOf(const QWidget* w) { return static_cast<DesktopWindow>(reinterpret_cast<quintptr>(w)); }
    // The window behind an id, while it is still one of ours.
    static QWidget* widget(DesktopWindow window) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (idOf(w) == window) return w;
        return nullptr;
    }
};

DesktopWindows*& installedDesktop() {
    // Not owned: the installer keeps the object alive while it is installed.
    static DesktopWindows* d = nullptr;
    return d;
}

DesktopWindows& realDesktop() {
    // Built once, on the first call, and kept for the rest of the program.
    static const std::unique_ptr<DesktopWindows> desktop = [] {
        std::unique_ptr<DesktopWindows> d;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) d = connectX11Desktop({});
        // When the X11 desktop cannot be had, this program's own windows are used instead.
        if (!d) d = std::make_unique<OwnWindows>();
        return d;
    }();
    return *desktop;
}

}  // namespace

DesktopWindows& desktopWindows() { return installedDesktop() ? *installedDesktop() : realDesktop(); }

void setDesktopWindows(DesktopWindows* desktop) { installedDesktop() = desktop; }

}  // namespace core
