/*
 * Shared helpers: listing folder entries by pattern, finding, moving and closing desktop top-level
 * windows by a case-insensitive title match through desktopWindows(), opening documents with a
 * warning when that fails, centring, proper-casing and a prefix lookup in a string list.
 * FindWindowByTitle pauses before each search, so the up to 16 searches of MoveWindowByTitle can
 * take about 4.8 seconds. WindowsTitled does the same match without waiting.
 */
#include "widgets/functions.h"

#include "widgets/logging_window_link.h"
#include "widgets/message_dialog.h"
#include "desktop/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace core {

namespace {
// How long each window search waits first.
constexpr int kWindowSearchPauseMs = 300;
}  // namespace

void FindAll(const QString& mask, int attributes, QStringList& list) {
    const QFileInfo fi(mask);
    QDir dir(fi.path());
    QDir::Filters filters = QDir::Hidden | QDir::System;
    if (attributes & faFiles) filters |= QDir::Files;
    if (attributes & faDirectory) filters |= QDir::Dirs;
    dir.setFilter(filters);  // no CaseSensitive flag: patterns match without regard to case
    // The pattern is the last part of mask and the folder its path; a bare pattern such as "*.bmp"
    // searches the current folder.
    dir.setNameFilters({fi.fileName()});
    dir.setSorting(QDir::Unsorted);
    // Appends, so entries already in list stay.
    list << dir.entryList();
}

DesktopWindow FindWindowByTitle(const QString& text, const std::vector<DesktopWindow>& skip) {
    // A browser that was just asked to open a page needs a moment to show its window.
    if (QCoreApplication::instance()) {
        // With an application object, a local event loop lets timers and painting run during the
        // pause while user input waits; without one the thread simply sleeps.
        QEventLoop pause;
        QTimer::singleShot(kWindowSearchPauseMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        QThread::msleep(kWindowSearchPauseMs);
    }
    for (const DesktopWindow window : WindowsTitled(text))
        if (std::find(skip.begin(), skip.end(), window) == skip.end()) return window;
    return 0;
}

std::vector<DesktopWindow> WindowsTitled(const QString& text) {
    // Upper-casing both sides makes the match case-insensitive; an empty text matches every
    // window.
    const QString wanted = text.toUpper();
    std::vector<DesktopWindow> found;
    for (const DesktopWindows::Entry& e : desktopWindows().topLevelWindows())
        if (e.title.toUpper().contains(wanted)) found.push_back(e.window);
    return found;
}

DesktopWindow MoveWindowByTitle(const QString& title, int width, int top, int height,
                                const std::vector<DesktopWindow>& skip) {
    DesktopWindow window = 0;
    for (int search = 0; search < 16 && !window; ++search) window = FindWindowByTitle(title, skip);
    if (!window) return 0;
    DesktopWindows& desktop = desktopWindows();
    const QRect screen = desktop.screenGeometry();
    // The window's right edge ends 20 pixels short of the screen's: a screen at x 0 and 1920 wide
    // with width 600 gives left 1300. top is used as given, not offset by the screen's top.
    desktop.moveResize(window, QRect(screen.x() + screen.width() - width - 20, top, width, height));
    return window;
}

void CloseWindowByTitle(const QString& title) {
    if (const DesktopWindow window = FindWindowByTitle(title)) desktopWindows().close(window);
}

void CloseWindowIfTitled(DesktopWindow window, const QString& text) {
    if (!window) return;
    const std::vector<DesktopWindow> titled = WindowsTitled(text);
    // The window is closed only while its title still matches.
    if (std::find(titled.begin(), titled.end(), window) != titled.end()) desktopWindows().close(window);
}

bool OpenDocument(const QString& target, QWidget* parent) {
    if (shellOpen(target)) return true;
    QWidget* owner = parent;
    if (!owner)
        if (LoggingWindowLink* logging = loggingWindowLink()) owner = logging->loggingWindow();
    // "\r" puts the target on its own line in the box.
    MessageDlgCentered(QStringLiteral("The desktop could not open") + QLatin1Char('\r') + target, mtWarning, {mbOK}, mbOK, 0, owner);
    return false;
}

void center(QWidget* window, QWidget* over) {
    if (!window || !over) return;
    const QRect o = outerGeometry(over);
    const QRect w = outerGeometry(window);
    const Placement p = centredOver(o.left(), o.top(), o.width(), o.height(), w.width(), w.height());
    moveOnScreen(window, {p.left, p.top});
}

QString ProperCase(const QString& text) {
    QString out;
    out.reserve(text.size());
    // upper starts true, so the first character is raised. Only ASCII letters change: "o'BRIEN,
    // joe" becomes "O'Brien, Joe".
    bool upper = true;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (upper && u >= 'a' && u <= 'z') out += QChar(u - 32);
        else if (!upper && u >= 'A' && u <= 'Z') out += QChar(u + 32);
        else out += c;
        upper = c == ' ' || c == '\'' || c == ',' || c == '.';
    }
    return out;
}

void AutoCompleteLookup(const QStringList& list, const QString& typed, int minLength, bool searchAnywhere,
                        QString& result) {
    if (typed.size() <= minLength) return;
    const QString crlf = QStringLiteral("\r\n");
    QString all;
    // Lines are joined with CRLF so that "\r\n" + typed finds a line start and typed + "\r\n" a
    // line end.
    for (const QString& line : list) all += line + crlf;

    QString candidate;
    bool found = false;
    if (searchAnywhere) {
        // The search is case-sensitive. The candidate is up to 25 characters from the match, cut
        // at the next CR, so it may be the tail of a line.
        const int pos = all.indexOf(typed);
        if (pos >= 0) {
            candidate = all.mid(pos, 25).trimmed();
            found = true;
        }
    }
    if (!found) {
        // The first line has no CRLF before it, so a match at its start is not found here.
        int pos = all.indexOf(crlf + typed);
        if (pos >= 0) {
            candidate = all.mid(pos + 2, 25).trimmed();
        } else {
            pos = all.indexOf(typed + crlf);
            // With no match at all, pos is -1 and the candidate is the start of the first line.
            candidate = all.mid(pos < 0 ? 0 : pos, 25).trimmed();
        }
    }
    const int cr = candidate.indexOf('\r');
    if (cr >= 0) candidate.truncate(cr);

    // From here on, a miss leaves result empty.
    result.clear();
    int start = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].compare(candidate, Qt::CaseInsensitive) == 0) {
            start = i;
            break;
        }
    }
    if (start < 0) return;
    // Example: list ANCHORAGE, BETHEL with typed "Be" finds neither "\r\nBe" nor "Be\r\n", so the
    // candidate is ANCHORAGE. The scan starts at row 0 and returns BETHEL, whose start matches
    // regardless of case.
    for (int i = start; i < list.size(); ++i) {
        if (list[i].left(typed.size()).compare(typed, Qt::CaseInsensitive) == 0) {
            result = list[i];
            return;
        }
    }
}

}  // namespace core
