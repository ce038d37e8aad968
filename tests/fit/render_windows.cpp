// render-windows OUTDIR: draws every window of the program, in the states the fit
// test measures, into OUTDIR/<state>.png, on the offscreen platform.
#include "fit/window_table.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

// Exits with 2 on wrong arguments, 1 when the folder cannot be made or any picture fails to save,
// and 0 otherwise.
int main(int argc, char** argv) {
    // The platform is chosen when QApplication is built, so the variable must be set before that,
    // and only when the caller has not chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-windows OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "render-windows: cannot create %s\n", argv[1]);
        return 1;
    }
    fit::Program program;
    int failed = 0;
    // Program::show closes the previous state's windows first, so each picture shows only one
    // state. Saved paths are printed, one per line.
    for (const fit::WindowState& state : fit::windowStates()) {
        const fit::Shown shown = program.show(state);
        const QString file = out.filePath(state.name + QStringLiteral(".png"));
        if (!shown.window->grab().save(file)) {
            std::fprintf(stderr, "render-windows: cannot write %s\n", qPrintable(file));
            ++failed;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
    }
    return failed ? 1 : 0;
}
