#pragma once
// Services of the desktop that tests replace: the beep, the clock, opening a file,
// folder or web address with the user's programs, and ending the program.
#include <QDateTime>
#include <QString>
#include <functional>

namespace core {

// The system beep.
void beep();
void setBeepHandler(std::function<void()> handler);  // empty restores the real beep

// Local and UTC time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime localNow() const = 0;
    virtual QDateTime utcNow() const = 0;
};
const Clock& clock();
void setClock(const Clock* clock);  // nullptr restores the system clock

// Opens a file, a folder or a URL (http:, https:, mailto:, or file: of an existing file or
// folder) with the user's program. False when it cannot: no such file or folder, or no
// program to open it.
bool shellOpen(const QString& target);
void setShellOpenHandler(std::function<bool(const QString&)> handler);  // empty restores the real one

// Ends the program (the event loop returns).
void terminateApplication();
void setTerminateHandler(std::function<void()> handler);  // empty restores QApplication::quit

}  // namespace core

class QRect;
class QWidget;
namespace core {
// Where a window stands on the screen with its frame. A window without the window
// manager's frame (every skinned window) is its own geometry: the frame margins the
// window system tells of are read from the manager's frame, which can be one still
// being built (1 x 1 pixels) while the manager takes the window in.
QRect outerGeometry(const QWidget* window);
// Keeps a window above the others.
void setStayOnTop(QWidget* window, bool on = true);
// Makes a window belong to its owner window without becoming its child: the window
// manager keeps it above its owner, minimises it with it, and a stay-on-top owner
// takes it along.
void setTransientFor(QWidget* window, QWidget* owner);
}  // namespace core

class QPoint;
namespace core {
// Where a window whose frame would be frame goes to lie inside the available area:
// moved in as little as it takes; a window larger than the area keeps its top-left
// corner (and its caption bar) on it.
QPoint keptInside(const QRect& frame, const QRect& available);
// Moves a window so that its frame's top-left corner is at topLeft, as far as the
// available area of the screen there allows: a window placed over or beside another
// one never opens off the screen, whatever the other one's place or size.
void moveOnScreen(QWidget* window, const QPoint& topLeft);
}  // namespace core
