// The logging window's smaller commands: the windows and files they open.
#include "countydb/data_module.h"
#include "widgets/grid_columns.h"
#include "logbook/about_window.h"
#include "logbook/independent_cities_window.h"
#include "logbook/logging_window.h"
#include "logbook/menu_commands.h"
#include "logbook/previous_qsos_window.h"
#include "logbook/state_tabs.h"
#include "ui_logging_window.h"

#include <QPushButton>

namespace logbook {

void TForm3::setUpCommands() {
    // Shows the previous QSOs for the call typed in Edicty and the state that Frame51 has active;
    // without form9_ it does nothing.
    const auto previousQsos = [this] {
        if (!form9_) return;
        form9_->showPreviousQsos(ui->Edicty->text(), Frame51->activeStateCode());
        // Qlog holds the whole log again: the call's grid lets go of it rather than list it.
        core::clearGrid(ui->DBGrid1);
    };
    connect(ui->PreviousQSO1, &QAction::triggered, this, previousQsos);
    connect(ui->Speedqso, &QAction::triggered, this, previousQsos);
    // The entry panel's own button for the chosen county's QSOs.
    auto* speedqso1 = new QPushButton(QStringLiteral("&QSO's"), ui->ClaimTop);
    speedqso1->setObjectName(QStringLiteral("Speedqso1"));
    speedqso1->setGeometry(470, 136, 50, 30);
    speedqso1->setFlat(true);
    speedqso1->setToolTip(QStringLiteral(" Previous QSOs with a County "));
    connect(speedqso1, &QPushButton::clicked, this, previousQsos);
    // Brings form16_ to the top, if there is one.
    const auto cities = [this] {
        if (form16_) form16_->showOnTop();
    };
    connect(ui->IndependentCities1, &QAction::triggered, this, cities);
    connect(ui->SpeedCities, &QAction::triggered, this, cities);
    connect(ui->About1, &QAction::triggered, this, [this] {
        // Modal: the logging window waits until the About window closes.
        if (form10_) form10_->exec();
    });
    connect(ui->Whatsnew1, &QAction::triggered, this, [this] { Whatsnew1Click(this); });
    // Backup, help and import each answer both a menu command and a toolbar action.
    const auto backup = [this] { Backup1Click(this); };
    connect(ui->Backup1, &QAction::triggered, this, backup);
    connect(ui->SpeedBackup, &QAction::triggered, this, backup);
    const auto help = [this] { Manuvel1Click(this); };
    connect(ui->Manuvel1, &QAction::triggered, this, help);
    connect(ui->SpeedButton10, &QAction::triggered, this, help);
    // The call as stored now, even when User Information changed it since the window opened.
    connect(ui->Emailme1, &QAction::triggered, this, [] {
        core::Dm->info.first();
        Emailme1Click(core::Dm->info.text(QStringLiteral("CALL")));
    });
    connect(ui->BrenlowWEBPage1, &QAction::triggered, this, [] { BrenlowWEBPage1Click(); });
    connect(ui->USACAWEBPage1, &QAction::triggered, this, [] { USACAWEBPage1Click(); });
    connect(ui->CountyHunterWEBPage1, &QAction::triggered, this, [] { CountyHunterWEBPage1Click(); });
    connect(ui->Errors1, &QAction::triggered, this, [this] { Errors1Click(this); });
    connect(ui->QSLtofind1, &QAction::triggered, this, [this] { QSLtofind1Click(this); });
    // Import goes on only when SpeedImportClick returns true. The update command is turned off
    // before the import window is shown, and updateCommandsAfterImport then sets it again from
    // UpdateAvailable.
    const auto import = [this] {
        if (!SpeedImportClick(this)) return;
        ui->Updateversion1->setEnabled(false);
        if (showImportWindow) showImportWindow(*this);
        updateCommandsAfterImport();
    };
    connect(ui->ImportADIF1, &QAction::triggered, this, import);
    connect(ui->SpeedImport, &QAction::triggered, this, import);
    // Runs only when showUpdateWindow is set.
    connect(ui->Updateversion1, &QAction::triggered, this, [this] {
        if (showUpdateWindow) showUpdateWindow(*this);
    });
}

// The update command is enabled exactly when UpdateAvailable is true.
void TForm3::updateCommandsAfterImport() { ui->Updateversion1->setEnabled(UpdateAvailable); }

}  // namespace logbook
