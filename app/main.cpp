// The program block: the application, the data module, then the windows.
#include "core/data_module.h"
#include "core/db_error.h"
#include "core/message_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vozaza Rozazar"));

    core::TDm dm;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vozaza Rozazar"));
    auto* label = new QLabel(&window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(481, 325);
    try {
        dm.connectDatabase();
        dm.openDataSets();
        label->setText(QStringLiteral("%1 counties").arg(dm.cty.recordCount()));
    } catch (const core::DbError& e) {
        label->setText(e.message());
    }
    window.show();
    return app.exec();
}
