/*
 * Platform services that tests can replace: beep, shellOpen and terminateApplication each call an
 * installed std::function when one is set, and otherwise fall back to Qt; clock() returns an
 * installed Clock or the system one. Also provides window helpers: a window's outer geometry, the
 * stay-on-top flag, tying a window to its owner's native window, and keeping a frame inside a
 * screen's available area.
 */
#include "desktop/platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace core {

namespace {

// Function-local statics, made on first use, hold the installed handlers; an empty one means the
// default.
std::function<void()>& beepHandler() {
    static std::function<void()> h;
    return h;
}
std::function<bool(const QString&)>& shellHandler() {
    static std::function<bool(const QString&)> h;
    return h;
}
std::function<void()>& terminateHandler() {
    static std::function<void()> h;
    return h;
}

class SystemClock : public Clock {
public:
    QDateTime localNow() const override { return QDateTime::currentDateTime(); }
    QDateTime utcNow() const override { return QDateTime::currentDateTimeUtc(); }
};

const Clock*& installedClock() {
    static const Clock* c = nullptr;
    return c;
}

}  // namespace

void beep() {
    if (beepHandler()) beepHandler()();
    else QApplication::beep();
}

// Installing an empty function restores Qt's beep.
void setBeepHandler(std::function<void()> handler) { beepHandler() = std::move(handler); }

const Clock& clock() {
    static const SystemClock system;
    // The installed clock is not owned and must outlive its use.
    return installedClock() ? *installedClock() : system;
}

void setClock(const Clock* c) { installedClock() = c; }

bool shellOpen(const QString& target) {
    if (shellHandler()) return shellHandler()(target);
    // An existing path opens as a local file by its absolute path.
    if (QFileInfo::exists(target)) return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
    const QUrl url(target);
    // A file URL opens only when the file exists.
    if (url.isLocalFile()) return QFileInfo::exists(url.toLocalFile()) && QDesktopServices::openUrl(url);
    const QString scheme = url.scheme().toLower();
    // Any other scheme than http, https or mailto (caseless) returns false without opening.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) return false;
    return QDesktopServices::openUrl(url);
}

void setShellOpenHandler(std::function<bool(const QString&)> handler) { shellHandler() = std::move(handler); }

void terminateApplication() {
    // The default asks Qt to leave the event loop.
    if (terminateHandler()) terminateHandler()();
    else QApplication::quit();
}

void setTerminateHandler(std::function<void()> handler) { terminateHandler() = std::move(handler); }

}  // namespace core

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
namespace core {
QRect outerGeometry(const QWidget* window) {
    // A frameless window has no decoration, so its own geometry is its outer frame.
    return window->windowFlags() & Qt::FramelessWindowHint ? window->geometry() : window->frameGeometry();
}

void setStayOnTop(QWidget* window, bool on) {
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

namespace {

// Ties a window's native window to its owner's whenever it is made or shown (the owner
// may have been made in between). Asking either for a native window early would make
// their child widgets native too.
class TransientOwner : public QObject {
public:
    // The filter object is a child of the window, so it is deleted with the window; owner_ is a
    // QPointer, so a deleted owner turns apply into a no-op.
    TransientOwner(QWidget* window, QWidget* owner) : QObject(window), owner_(owner) {
        window->installEventFilter(this);
        apply(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returns false, so the window still gets every event.
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* window) {
        QWindow* handle = window->windowHandle();
        // Ties the window to the native window of the owner's top-level window.
        if (handle && owner_) handle->setTransientParent(owner_->window()->windowHandle());
    }
    QPointer<QWidget> owner_;
};

}  // namespace

void setTransientFor(QWidget* window, QWidget* owner) { new TransientOwner(window, owner); }
}  // namespace core

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
namespace core {
QPoint keptInside(const QRect& frame, const QRect& available) {
    // For example, with an available area of (0,0 1920x1080), a 400x200 frame at (1800,1000) moves
    // to (1520,880). A frame larger than the area is pinned to its top-left corner.
    if (available.isEmpty()) return frame.topLeft();
    const int left = std::min(frame.left(), available.right() + 1 - frame.width());
    const int top = std::min(frame.top(), available.bottom() + 1 - frame.height());
    return {std::max(left, available.left()), std::max(top, available.top())};
}

void moveOnScreen(QWidget* window, const QPoint& topLeft) {
    const QRect wanted(topLeft, outerGeometry(window).size());
    // Uses the screen under the wanted frame's centre, else the window's own screen, else the
    // primary one; with no screen at all the point is used as given.
    const QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    window->move(screen ? keptInside(wanted, screen->availableGeometry()) : topLeft);
}
}  // namespace core
