/*
 * Builds the independent-cities dialog at a fixed 520 by 395 size and not modal. showOnTop keeps
 * it above the other windows. Each program-made show centres it over the logging window, and
 * closing through done calls restoreUpdateVersion while it is still visible.
 */
#include "logbook/independent_cities_window.h"

#include "desktop/platform.h"
#include "logbook/menu_commands.h"
#include "ui_independent_cities_window.h"

#include <QShowEvent>

namespace logbook {

TForm16::TForm16(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::TForm16>()) {
    ui->setupUi(this);
    setFixedSize(520, 395);
    setModal(false);
}

TForm16::~TForm16() = default;

void TForm16::showOnTop() {
    core::setStayOnTop(this);
    show();
    raise();
}

void TForm16::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example a restore from minimised, so
    // only the program's own shows re-centre the dialog.
    if (event->spontaneous()) return;
    centreOverLoggingWindow(this);
}

void TForm16::done(int result) {
    if (isVisible()) restoreUpdateVersion();
    QDialog::done(result);
}

}  // namespace logbook
