#pragma once
// Free routines that several windows share: file lists, finding, moving
// and closing the desktop's windows by title, opening documents, string helpers,
// Alaska districts, centring and the centred message dialog.
#include "countydb/alaska.h"
#include "desktop/desktop_windows.h"
#include "widgets/message_dialog.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace core {

// Which entries FindAll lists.
enum FindAttribute { faFiles = 1, faDirectory = 2, faAnyFile = faFiles | faDirectory };

// Adds to list the bare name of every entry matching mask (a folder and a pattern such
// as "/path/*.bmp", matched without regard to case); folders, "." and ".." among them,
// only when attributes include faDirectory.
void FindAll(const QString& mask, int attributes, QStringList& list);

// Waits 300 ms (our windows keep painting meanwhile), then returns the first of the
// desktop's top-level windows, in the window manager's order, whose title upper-cased
// contains text upper-cased, passing over the windows in skip; 0 when none. Other
// programs' windows are seen where the desktop lets us reach them (see desktopWindows()).
DesktopWindow FindWindowByTitle(const QString& text, const std::vector<DesktopWindow>& skip = {});
// The desktop's top-level windows whose titles contain text (in any case), looked up
// at once.
std::vector<DesktopWindow> WindowsTitled(const QString& text);
// Searches up to 16 times for a window whose title contains title (passing over those
// in skip), and moves the first one found, frame and all, to left = screen width -
// width - 20, the given top, width and height. Returns the window moved; 0, with
// nothing moved, when none is found.
DesktopWindow MoveWindowByTitle(const QString& title, int width, int top, int height,
                                const std::vector<DesktopWindow>& skip = {});
// Asks the window that FindWindowByTitle finds to close; nothing when none.
void CloseWindowByTitle(const QString& title);
// Asks window to close when it is still on the desktop with a title that contains
// text (in any case); nothing otherwise, nor for 0.
void CloseWindowIfTitled(DesktopWindow window, const QString& text);

// Opens a file, folder or web address with the user's program. When the desktop cannot
// open it, says so in a box over parent (over the logging window when there is none)
// and returns false.
bool OpenDocument(const QString& target, QWidget* parent = nullptr);

// Places window centred over the second window (negative offsets kept).
void center(QWidget* window, QWidget* over);

// The first character and every one after a blank, "'", "," or "." upper-cased,
// every other letter lower-cased.
QString ProperCase(const QString& text);

// The first line of list, from a found starting line on, that begins with typed.
// Leaves result untouched when typed is not longer than minLength.
void AutoCompleteLookup(const QStringList& list, const QString& typed, int minLength, bool searchAnywhere,
                        QString& result);

}  // namespace core
