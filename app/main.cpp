// The program block: the application, the data module first, then every window in
// its order, then the event loop. The start window is the first window shown.
#include "adif/alaska_window.h"
#include "adif/extract_window.h"
#include "adif/import_window.h"
#include "core/data_module.h"
#include "core/functions.h"
#include "core/start_window.h"
#include "core/user_info_window.h"
#include "logbook/about_window.h"
#include "logbook/independent_cities_window.h"
#include "logbook/logging_window.h"
#include "logbook/previous_qsos_window.h"
#include "logbook/version.h"
#include "online/internet_test.h"
#include "online/online_config.h"
#include "online/update_check.h"
#include "online/update_download_window.h"
#include "online/zip_search_window.h"
#include "reports/report_commands.h"
#include "reports/state_map_window.h"
#include "skin/skinned_form.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTimer>
#include <QWidget>
#include <optional>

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
    logbook::TForm3* loggingWindow = nullptr;  // created below, in its turn
    reports::TForm7 form7({
        [&] { return loggingWindow->Frame51->activeTabName(); },
        [&] { return loggingWindow->Frame51->activeCaption(); },
        [&] { return loggingWindow->MapMode; },
        [&] { return loggingWindow->frameGeometry(); },
        []() -> std::optional<reports::MapCounty> {
            core::DataSet& q = core::Dm->Qcty;
            if (!q.isActive() || q.isEmpty()) return std::nullopt;
            return reports::MapCounty{q.text(QStringLiteral("sigla")), q.text(QStringLiteral("county")), q.text(QStringLiteral("w")),
                                      q.text(QStringLiteral("call")), q.value(QStringLiteral("x1")).toInt(),
                                      q.value(QStringLiteral("y1")).toInt()};
        },
    });
    logbook::TForm9 form9;
    logbook::TForm10 form10;
    // The report layouts (county list, log sheet, map sheet, application forms) and the
    // card layouts are laid out afresh each time they are previewed.
    logbook::TForm3 form3;
    loggingWindow = &form3;
    logbook::TForm16 form16;
    adif::TForm17 form17({
        [&form3] { return form3.command(QStringLiteral("LOTWvalid1"))->isChecked(); },
        [&form3] { form3.UpdateScore(); },
        [&form3] { form3.findChild<QWidget*>(QStringLiteral("PanScore"))->hide(); },
    });
    adif::TForm22 form22;
    online::TForm23 form23(&form3);
    adif::TForm25 form25;

    form1.setUserInformationWindow(&form6);
    form3.setStartWindow(&form1);
    form3.setUserInformationWindow(&form6);
    form3.setZipWindow(&form23);
    form3.setPreviousQsosWindow(&form9);
    form3.setAboutWindow(&form10);
    form3.setIndependentCitiesWindow(&form16);
    form17.setExtractWindow(&form22);
    form3.showImportWindow = [&form17](logbook::TForm3&) { form17.exec(); };
    form25.openReferencePage = [&form25] { core::OpenDocument(online::onlineConfig().alaskaReferencePage, &form25); };
    form3.hooks.showAlaskaList = [&form25] { form25.showBesideLoggingWindow(); };
    form3.hooks.closeAlaskaList = [&form25] { form25.close(); };
    form3.hooks.showStateMap = [&form7] { form7.showFromLoggingWindow(); };
    form3.hooks.hideStateMap = [&form7] { form7.hide(); };
    form3.hooks.stateMapShowing = [&form7] { return form7.isVisible(); };
    form3.hooks.labelStateMap = [&form7](int) { form7.labelSelectedCounty(); };
    form3.hooks.previewApplicationForm = [&form3](const QString& level) {
        reports::previewApplicationForm({level, {}}, core::TDm::kCounty, &form3);
    };
    form3.hooks.printEmptyApplicationForm = [&form3] { reports::printEmptyApplicationForm(&form3); };
    // No update server set: no update check, and "Update version" stays disabled.
    if (online::UpdateServerConfigured()) {
        logbook::TForm3::updateCheck() = [&form1](logbook::TForm3& f) {
            const online::UpdateCheckResult r =
                online::CheckForUpdates(f.ProgramVersionDigits, f.UpdaterVersionDigits, &form1);
            if (r.updateAvailable) {
                f.UpdateAvailable = true;
                f.setCommandEnabled(QStringLiteral("Updateversion1"), true);
            }
        };
    }
    form3.showUpdateWindow = [](logbook::TForm3& f) {
        f.setCommandEnabled(QStringLiteral("Updateversion1"), false);
        online::TForm24 download(logbook::kProgramVersion, &f);
        download.exec();
        f.setCommandEnabled(QStringLiteral("Updateversion1"), f.UpdateAvailable);
    };

    // Every window paints its own caption bar and frame, with the caption buttons it offers.
    const auto skinned = [](QWidget* window, skin::TCaptionButtons buttons = {}) {
        skin::UseProgramLook(new skin::ToxForm(window), buttons);
    };
    skinned(&form1);
    skinned(&form6);
    skinned(&form7, skin::oxbStart | skin::oxbOnTop);
    skinned(&form9);
    skinned(&form10);
    skinned(&form3, skin::oxbRollUp | skin::oxbStart | skin::oxbOnTop);
    skinned(&form16);
    skinned(&form17);
    skinned(&form22);
    skinned(&form23);
    skinned(&form25);

    form1.show();
    QTimer::singleShot(0, &form1, [&form1] { form1.reportStartupError(); });
    return app.exec();
}
