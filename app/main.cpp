// The program block: the application, the data module first, then every window in
// its order, then the event loop. The start window is the first window shown.
#include "core/data_module.h"
#include "core/start_window.h"
#include "core/user_info_window.h"
#include "logbook/about_window.h"
#include "logbook/independent_cities_window.h"
#include "logbook/logging_window.h"
#include "logbook/previous_qsos_window.h"
#include "online/internet_test.h"
#include "online/zip_search_window.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTimer>
#include <QWidget>

namespace {

// A window that later parts of the program fill in; it exists so that the windows
// are created in their order and can be found by their class names.
class PlaceholderWindow : public QWidget {
public:
    explicit PlaceholderWindow(const char* className) { setObjectName(QString::fromLatin1(className)); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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

    core::TDm dm;
    core::TForm1 form1;  // does the start-up work
    core::TForm6 form6;
    PlaceholderWindow form7("TForm7");
    logbook::TForm9 form9;
    logbook::TForm10 form10;
    PlaceholderWindow report1("TReport1");
    PlaceholderWindow replog("TReplog");
    PlaceholderWindow repmap("Trepmap");
    PlaceholderWindow report14("TQuickReport14");
    PlaceholderWindow report15("TQuickReport15");
    logbook::TForm3 form3;
    logbook::TForm16 form16;
    PlaceholderWindow form17("TForm17");
    PlaceholderWindow report18("TQuickReport18");
    PlaceholderWindow report19("TQuickReport19");
    PlaceholderWindow report20("TQuickReport20");
    PlaceholderWindow form21("TForm21");
    PlaceholderWindow form22("TForm22");
    online::TForm23 form23(&form3);
    PlaceholderWindow form25("TForm25");

    form1.setUserInformationWindow(&form6);
    form3.setStartWindow(&form1);
    form3.setUserInformationWindow(&form6);
    form3.setZipWindow(&form23);
    form3.setPreviousQsosWindow(&form9);
    form3.setAboutWindow(&form10);
    form3.setIndependentCitiesWindow(&form16);

    form1.show();
    QTimer::singleShot(0, &form1, [&form1] { form1.reportStartupError(); });
    return app.exec();
}
