// The program block: the application, then the data module and every window in
// their order, then the event loop. The start window is the first window shown.
#include "app/program_windows.h"
#include "widgets/message_dialog.h"
#include "startwindows/start_window.h"
#include "online/internet_test.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    core::showDataErrorsInMessageBoxes();
    QApplication::setApplicationName(QStringLiteral("Vozaza Rozazar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vozaza Rozazar"));
    app.setProperty("helpFile", QStringLiteral("cty"));
    // Ending the program is explicit: Exit, or closing the logging window.
    QApplication::setQuitOnLastWindowClosed(false);
    // Numbers, dates and times are written the same way whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));

    core::TForm1::internetTest() = [] { return online::InternetAvailable(); };

    app::useProgramStyle();
    app::ProgramWindows windows;
    windows.form1.show();
    QTimer::singleShot(0, &windows.form1, [&windows] { windows.form1.reportStartupError(); });
    return app.exec();
}
