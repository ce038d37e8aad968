/*
 * Builds the fixed-size start window, centred on the primary screen, with two large labels that a
 * 50 ms timer slides against each other and recolours. The constructor runs the start-up work and
 * keeps any database error in startupError_ for reportStartupError to show later. Enter writes the
 * calls file from the county data, moves stray bitmaps into MAPS, stops the animation and opens
 * either the logging window, when a callsign is stored, or the user information window. Exit, and
 * closing the window while it is shown, disconnect the database and end the program.
 */
#include "startwindows/start_window.h"

#include "countydb/calls_file.h"
#include "countydb/data_module.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/functions.h"
#include "widgets/logging_window_link.h"
#include "widgets/pictures.h"
#include "desktop/platform.h"
#include "files/program_folder.h"
#include "countydb/startup.h"
#include "startwindows/user_info_window.h"
#include "ui_start_window.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace core {

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>()) {
    ui->setupUi(this);
    // A customised window with only the title hint gets a title bar without the minimize, maximize
    // and close boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(481, 325);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    ui->Image4->setPixmap(startPicture(size()));
    // Lowering the picture puts it beneath its sibling widgets, so the labels and buttons stay
    // visible over it.
    ui->Image4->lower();
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(53);
    for (QLabel* l : {ui->Label1, ui->Label2}) {
        l->setFont(font);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setStyleSheet(QStringLiteral("color: #FF0000; background: transparent;"));
        l->adjustSize();
    }
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();

    try {
        // A missing data module is handled like a database error, so Enter is disabled the same
        // way.
        if (!Dm) throw DbError(QStringLiteral("The data module does not exist."));
        runStartupWork(*Dm);
    } catch (const DbError& e) {
        // The opening's own messages are in words and name the file; a refused statement
        // is put in words.
        const bool ownWords = e.message() == e.reason() && e.reason().startsWith(QLatin1String("The database file "));
        startupError_ = ownWords ? e.reason() : dbErrorInWords(e, QStringLiteral("the program cannot start with this database"));
        // Without the database nothing but Exit can work.
        ui->Button1->setEnabled(false);
    }
    position_ = 1;
    step_ = 1;
}

TForm1::~TForm1() = default;

// A function-local static gives one test shared by every start window; until one is installed,
// InternetAvailable reports false.
std::function<bool()>& TForm1::internetTest() {
    static std::function<bool()> test;
    return test;
}

bool TForm1::InternetAvailable() const {
    return internetTest() ? internetTest()() : false;
}

void TForm1::reportStartupError() {
    if (!startupError_.isEmpty()) MessageDlgCentered(startupError_, mtError, {mbOK}, mbOK, 0, this);
}

void TForm1::Timer1Timer() {
    ++step_;
    // The labels move in opposite directions: on the tick that makes step_ 41, position_ is 40, so
    // Label1 sits at x 55 and Label2 at x 15. After that, ++ followed by -=2 lowers position_ by
    // one a tick, down to 0 at step 80, where both counters restart at 1.
    ui->Label1->move(position_ + 15, ui->Label1->y());
    ui->Label2->move(55 - position_, ui->Label2->y());
    ++position_;
    if (step_ > 40) position_ -= 2;
    if (step_ == 80) {
        step_ = 1;
        position_ = 1;
    }
    struct Colours {
        int step;
        const char* label1;
        const char* label2;
    };
    static const Colours table[] = {
        {1, "#FF0000", "#800080"},  {10, "#FFFF00", "#FF0000"}, {20, "#00FFFF", "#FFFF00"}, {30, "#0000FF", "#00FFFF"},
        {40, "#000080", "#0000FF"}, {50, "#008000", "#000080"}, {60, "#008080", "#008000"}, {70, "#800080", "#008080"},
    };
    // Only a tick whose step_ matches a row recolours the labels. The other ticks keep the
    // colours, so each pair lasts ten ticks, half a second; the reset to 1 lands on the first row
    // in the same tick.
    for (const Colours& c : table) {
        if (c.step != step_) continue;
        ui->Label1->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(c.label1)));
        ui->Label2->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(c.label2)));
    }
}

// Moves every .bmp file from the program folder into MAPS, except conf.bmp, whose name is compared
// without case.
void TForm1::moveStrayBitmaps() {
    QStringList names;
    FindAll(programPath(QStringLiteral("*.bmp")), faAnyFile, names);
    const QString maps = programPath(QStringLiteral("MAPS"));
    for (const QString& name : names) {
        if (name.toLower() == QLatin1String("conf.bmp")) continue;
        // One of that name, in any case, is there already: leave this one.
        if (QFileInfo::exists(resolvePath(maps, name))) continue;
        QDir().rename(QDir(programFolder()).filePath(name), QDir(maps).filePath(name));
    }
}

void TForm1::Button1Click() {
    if (!Dm) return;
    // The calls file is written first; if that throws, the message is shown and the window stays
    // as it is, with no bitmaps moved and the timer running.
    try {
        writeCallsFile(collectWorkedCalls(Dm->cty));
    } catch (const DbError& e) {
        MessageDlgCentered(dbErrorInWords(e, QStringLiteral("the calls were not written")), mtError, {mbOK}, mbOK, 0, this);
        return;
    }
    moveStrayBitmaps();
    hide();
    Timer1->stop();
    LoggingWindowLink* logging = loggingWindowLink();
    // The logging window opens only when the INFO row holds a non-blank callsign and a logging
    // link exists; otherwise the user information window, if one was set, asks for the details.
    if (!Dm->info.text(QStringLiteral("CALL")).trimmed().isEmpty() && logging) {
        logging->loggingWindow()->show();
    } else if (form6_) {
        form6_->show();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Closing the start window while it is shown ends the program like Exit.
    if (isVisible()) Button2Click();
}

void TForm1::Button2Click() {
    if (Dm) Dm->disconnectDatabase();
    terminateApplication();
}

}  // namespace core
