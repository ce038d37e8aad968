#include "logbook/whats_new_window.h"

#include "logbook/menu_commands.h"
#include "ui_whats_new_window.h"

#include <QShowEvent>

namespace logbook {

TForm8::TForm8(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TForm8>()) {
    ui->setupUi(this);
    setFixedSize(449, 314);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
}

TForm8::~TForm8() = default;

void TForm8::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    centreOverLoggingWindow(this);
}

void TForm8::Button1Click() { close(); }

void TForm8::done(int result) {
    if (isVisible()) restoreUpdateVersion();
    QDialog::done(result);
}

}  // namespace logbook
