#pragma once
// Every window of the program in the states a user sees, over realistic data: a log of
// a few hundred QSOs, all 50 states scored (Texas with three-digit numbers), an award
// level claimed, the longest county and state names worked. The fit test measures
// each state, and render-windows draws each into a picture.
#include "reportengine/report_layout.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace fit {

class Program;

// A window as shown; report previews also carry the report they show.
struct Shown {
    QWidget* window = nullptr;
    std::optional<reports::LaidOutReport> report;
};

struct WindowState {
    QString name;  // also the picture's file name
    std::function<Shown(Program&)> open;
};

// The program's data and windows, made once in a fresh program folder (the program's
// folder points at it while this lives). Needs a QApplication.
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows a state; the window it returns is painted and laid out. The previous state's
    // windows are closed first.
    Shown show(const WindowState& state);
    // Closes what the last state opened.
    void closeAll();

    struct Parts;
    Parts& parts() { return *parts_; }

private:
    std::unique_ptr<Parts> parts_;
};

const std::vector<WindowState>& windowStates();

}  // namespace fit
