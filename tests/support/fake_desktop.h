#pragma once
// Stands in for the desktop's top-level windows: windows the test opens with a title,
// and what the program asks of them (moves, kept on top, shown in front, closed).
// Installed while it lives.
#include "desktop/desktop_windows.h"

#include <functional>

namespace testsupport {

class FakeDesktop : public core::DesktopWindows {
public:
    struct Window {
        QString title;
        QRect frame;
        bool open = true;
        bool above = false;
        bool active = false;
    };

    FakeDesktop() { core::setDesktopWindows(this); }
    ~FakeDesktop() override { core::setDesktopWindows(nullptr); }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // Opens a window; its index is its place in the list, the first in front.
    std::size_t open(const QString& title, const QRect& frame = QRect(10, 10, 300, 200)) {
        windows.push_back({title, frame});
        return windows.size() - 1;
    }

    std::vector<Entry> topLevelWindows() override {
        ++searches;
        if (beforeSearch) beforeSearch(searches);
        std::vector<Entry> list;
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (windows[i].open) list.push_back({i + 1, windows[i].title});
        return list;
    }
    QRect screenGeometry() override { return screen; }
    void moveResize(core::DesktopWindow w, const QRect& frame) override { at(w).frame = frame; }
    void keepAbove(core::DesktopWindow w) override { at(w).above = true; }
    void activate(core::DesktopWindow w) override { at(w).active = true; }
    void close(core::DesktopWindow w) override { at(w).open = false; }

    std::vector<Window> windows;
    QRect screen{0, 0, 1366, 768};
    int searches = 0;
    // Runs before each search with its number (1 for the first): a window that opens late.
    std::function<void(int)> beforeSearch;

private:
    Window& at(core::DesktopWindow w) { return windows.at(static_cast<std::size_t>(w - 1)); }
};

}  // namespace testsupport
