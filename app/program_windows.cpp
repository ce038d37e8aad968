#include "app/program_windows.h"

#include "widgets/combo_typing.h"
#include "widgets/contrast.h"
#include "countydb/data_module.h"
#include "widgets/functions.h"
#include "widgets/pictures.h"
#include "desktop/platform.h"
#include "logbook/version.h"
#include "online/online_config.h"
#include "online/update_check.h"
#include "online/update_download_window.h"
#include "reports/report_commands.h"
#include "resources/resources.h"
#include "skin/skinned_form.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QProxyStyle>
#include <optional>

namespace app {

namespace {

// Gives a window its painted caption bar with the caption buttons it offers.
void skinned(QWidget* window, skin::TCaptionButtons buttons = {}) {
    skin::UseProgramLook(new skin::ToxForm(window), buttons);
}

// Drop-down lists open below their box, not laid over it from their current item.
class ProgramStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

}  // namespace

void useProgramStyle() {
    QApplication::setStyle(new ProgramStyle);
    // Disabled controls keep texts that read on the platform's backgrounds.
    QPalette palette = QApplication::palette();
    core::keepDisabledTextReadable(palette);
    QApplication::setPalette(palette);
}

ProgramWindows::ProgramWindows()
    : form7({
          [this] { return form3.Frame51->activeTabName(); },
          [this] { return form3.Frame51->activeCaption(); },
          [this] { return form3.MapMode; },
          [this] { return core::outerGeometry(&form3); },
          []() -> std::optional<reports::MapCounty> {
              core::DataSet& q = core::Dm->Qcty;
              if (!q.isActive() || q.isEmpty()) return std::nullopt;
              return reports::MapCounty{q.text(QStringLiteral("sigla")), q.text(QStringLiteral("county")),
                                        q.text(QStringLiteral("w")), q.text(QStringLiteral("call")),
                                        q.value(QStringLiteral("x1")).toInt(), q.value(QStringLiteral("y1")).toInt()};
          },
      }),
      // The report layouts (county list, log sheet, map sheet, application forms) and the
      // card layouts are laid out afresh each time they are previewed.
      form17({
          .window = &form3,
          .lotwValid = [this] { return form3.command(QStringLiteral("LOTWvalid1"))->isChecked(); },
          .updateScore = [this] { form3.UpdateScore(); },
          .hideScorePanel = [this] { form3.findChild<QWidget*>(QStringLiteral("PanScore"))->hide(); },
          .updateCommandsAfterImport = [this] { form3.updateCommandsAfterImport(); },
      }),
      form23(&form3),
      form25(&form3) {
    // The program's icon marks its windows.
    QApplication::setWindowIcon(resources::programIcon());

    form1.setUserInformationWindow(&form6);
    form3.setStartWindow(&form1);
    form3.setUserInformationWindow(&form6);
    form3.setZipWindow(&form23);
    form3.setPreviousQsosWindow(&form9);
    form3.setAboutWindow(&form10);
    form3.setIndependentCitiesWindow(&form16);
    form17.setExtractWindow(&form22);
    form3.showImportWindow = [this](logbook::TForm3&) { form17.exec(); };
    form25.openReferencePage = [this] { return core::OpenDocument(online::AlaskaReferencePageUrl(), &form25); };
    form3.hooks.showAlaskaList = [this] { form25.showBesideLoggingWindow(); };
    form3.hooks.closeAlaskaList = [this] { form25.close(); };
    form3.hooks.showStateMap = [this] { form7.showFromLoggingWindow(); };
    form3.hooks.hideStateMap = [this] { form7.hide(); };
    form3.hooks.stateMapShowing = [this] { return form7.isVisible(); };
    form3.hooks.labelStateMap = [this](int) { form7.labelSelectedCounty(); };
    form3.hooks.previewApplicationForm = [this](const QString& level) {
        reports::previewApplicationForm({level, {}}, core::TDm::kCounty, &form3);
    };
    form3.hooks.printEmptyApplicationForm = [this] { reports::printEmptyApplicationForm(&form3); };
    // No update server set: no update check, and "Update version" stays disabled.
    if (online::UpdateServerConfigured()) {
        logbook::TForm3::updateCheck() = [this](logbook::TForm3& f) {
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

    for (QWidget* w : secondaryWindows()) core::setTransientFor(w, w == &form22 ? static_cast<QWidget*>(&form17) : &form3);
    // Typing in a drop-down list selects by prefix in every window.
    QList<QWidget*> windows = secondaryWindows();
    windows << &form1 << &form3;
    for (QWidget* w : windows)
        for (QComboBox* box : w->findChildren<QComboBox*>()) core::typeToSelectByPrefix(box);
}

ProgramWindows::~ProgramWindows() = default;

QList<QWidget*> ProgramWindows::secondaryWindows() {
    return {&form6, &form7, &form9, &form10, &form16, &form17, &form22, &form23, &form25};
}

}  // namespace app
