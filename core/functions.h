#pragma once
// Free routines that several windows share: file lists, table test, finding the
// program's own windows by title, opening documents, string helpers, Alaska
// districts, centring and the centred message dialog.
#include "core/alaska.h"
#include "core/message_dialog.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;

namespace core {

// Which entries FindAll lists.
enum FindAttribute { faFiles = 1, faDirectory = 2, faAnyFile = faFiles | faDirectory };

// Adds to list the bare name of every entry matching mask (a folder and a pattern such
// as "/path/*.bmp", matched without regard to case); folders, "." and ".." among them,
// only when attributes include faDirectory.
void FindAll(const QString& mask, int attributes, QStringList& list);

// True when the database has a user table of that name (without regard to case).
bool TableExists(const QSqlDatabase& db, const QString& table);

// The first of the program's own visible top-level windows whose title, upper-cased,
// contains text upper-cased; nullptr when none. Other programs' windows are never seen.
QWidget* FindWindowByTitle(const QString& text);
// Moves the window found to left = screen width - width - 20, the given top, width and height.
void MoveWindowByTitle(const QString& title, int width, int top, int height);
// Asks the window found to close.
void CloseWindowByTitle(const QString& title);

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
