/*
 * Runs the program's main window. The constructor builds the designer form, gives tool-bar
 * commands their icons and split hints, adds the progress bar, three status-bar labels and three
 * timers, then calls the panel set-up methods. Each program-made show (FormShow) reads the
 * settings from the first row of the data module's info table, loads the call list, leaves only
 * the start panel showing and starts the clock. Five overlaid panels share the middle, one shown
 * at a time. Quit closes an open working panel before it asks to end the program, and the close
 * event disconnects the database and terminates the application.
 */
#include "logbook/logging_window.h"

#include "logbook/qso_entry.h"

#include "countydb/calls_file.h"
#include "countydb/data_module.h"
#include "widgets/message_dialog.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/pictures.h"
#include "widgets/combo_typing.h"
#include "desktop/platform.h"
#include "files/program_folder.h"
#include "startwindows/start_window.h"
#include "startwindows/user_info_window.h"
#include "logbook/version.h"
#include "reportengine/report_preview.h"
#include "resources/resources.h"
#include "ui_logging_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace logbook {

// Set by the constructor, and cleared by the destructor only while it still points at that window.
TForm3* Form3 = nullptr;

namespace {

// The commands that open the working panels, switched off while a panel is open.
const char* const kModeCommands[] = {"Speednew",  "SpeedAward", "Speedupd", "SpeedPrint", "SpeedBackup",
                                     "Speedqso",  "speedman",   "Speedmod", "SpeedUser",  "UserInf1",
                                     "Award1",    "Reports1",   "View1",    "Backup1",    "UpdateScore1",
                                     "WorkedtoAccredited1"};

// Each row gives a command's object name, an icon name and one character. The constructor passes
// the last two, with one fixed colour, to core::commandIcon. SpeedImport, SpeedCities,
// SpeedButton10 and endapp are not mode commands, so toolbarfalse leaves them alone.
const char* const kToolIcons[][3] = {
    {"Speednew", "list-add", "C"},         {"SpeedAward", "emblem-favorite", "A"}, {"Speedupd", "view-refresh", "U"},
    {"SpeedImport", "document-import", "I"}, {"SpeedCities", "go-home", "T"},      {"SpeedPrint", "document-print", "P"},
    {"SpeedBackup", "drive-harddisk", "B"}, {"SpeedUser", "user-info", "D"},       {"Speedqso", "edit-find", "Q"},
    {"speedman", "accessories-calculator", "S"}, {"Speedmod", "document-edit", "M"}, {"SpeedButton10", "help-browser", "H"},
    {"endapp", "application-exit", "X"},
};

// The window title is this text followed by the station call.
const QString kCaption = QStringLiteral("Vozaza Rozazar for ");
// setHint splits it at the bar: the tool tip becomes "Exit " and the status hint " Application
// terminate".
const QString kExitHint = QStringLiteral("Exit | Application terminate");

}  // namespace

TForm3::TForm3(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TForm3>()) {
    resources::init();
    ui->setupUi(this);
    Form3 = this;
    // Before the panels' key filters, so that theirs see a key first.
    for (QComboBox* box : findChildren<QComboBox*>()) core::typeToSelectByPrefix(box);
    core::setLoggingWindowLink(this);

    // The designer tool tips hold both texts joined by '|'. Passing each one back through setHint
    // separates the tool tip from the status-bar hint.
    for (const auto& t : kToolIcons) {
        QAction* a = command(QString::fromLatin1(t[0]));
        a->setIcon(core::commandIcon(QString::fromLatin1(t[1]), QChar::fromLatin1(t[2][0]), QColor(0x1f, 0x4e, 0x8c)));
        setHint(a, a->toolTip());
    }
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedWidth(280);
    // A widget on a tool bar is shown and hidden through its action: hiding the widget
    // alone leaves its room on the bar.
    ProgressBar1Action = ui->ToolBar1->addWidget(ProgressBar1);

    // Panel 0 shows hints, panel 1 the clock (framed and centred) and panel 2 the memory load; the
    // widths are in pixels.
    const int widths[3] = {340, 250, 130};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFixedWidth(widths[i]);
        panels_[i]->setFrameShape(i == 1 ? QFrame::Panel : QFrame::NoFrame);
        panels_[i]->setFrameShadow(QFrame::Raised);
        ui->StatusBar1->addWidget(panels_[i]);
    }
    panels_[1]->setAlignment(Qt::AlignCenter);
    panels_[1]->setStyleSheet(QStringLiteral("color: #000080; background: #CAFEC7;"));
    QFont small = panels_[1]->font();
    // The clock text is drawn at 85 percent of the label's font size.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    panels_[1]->setFont(small);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The short first interval makes the first tick come almost at once; Timer1Timer then switches
    // to one second.
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);
    // No interval or start is set here; FormShow and Quit1Click stop it.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer2, &QTimer::timeout, this, &TForm3::Timer2Timer);
    TimerCTY = new QTimer(this);
    TimerCTY->setObjectName(QStringLiteral("TimerCTY"));
    TimerCTY->setInterval(12000);

    // Quit1 and endapp share one slot, as do UserInf1 and SpeedUser, so the menu item and the
    // tool-bar button act alike.
    connect(ui->Quit1, &QAction::triggered, this, &TForm3::Quit1Click);
    connect(ui->endapp, &QAction::triggered, this, &TForm3::Quit1Click);
    connect(ui->Toolbar2, &QAction::triggered, this, &TForm3::Toolbar2Click);
    connect(ui->StatusBar2, &QAction::triggered, this, &TForm3::StatusBar2Click);
    connect(ui->LOTWvalid1, &QAction::triggered, this, &TForm3::LOTWvalid1Click);
    connect(ui->UserInf1, &QAction::triggered, this, &TForm3::UserInf1Click);
    connect(ui->SpeedUser, &QAction::triggered, this, &TForm3::UserInf1Click);

    FormCreate();
    setUpEntryPanel();
    setUpModifyPanel();
    setUpScorePanel();
    setUpPrintPanel();
    setUpLookups();
    setUpAwardPanel();
    setUpCommands();
}

TForm3::~TForm3() {
    // Only a link or global that still points at this window is cleared, so one set by another
    // window is kept.
    if (core::loggingWindowLink() == this) core::setLoggingWindowLink(nullptr);
    if (Form3 == this) Form3 = nullptr;
}

std::function<void(TForm3&)>& TForm3::updateCheck() {
    // A function-local static: one check is shared by every TForm3, and it stays empty until
    // something installs it. FormShow tests it before calling.
    static std::function<void(TForm3&)> check;
    return check;
}

void TForm3::FormCreate() {
    const struct {
        QLabel* image;
        QColor tint;
    } pictures[] = {{ui->ImageINI, QColor(0x6d, 0x8f, 0xb8)}, {ui->ImageAW, QColor(0xb8, 0x9a, 0x5c)},
                    {ui->ImageClaim, QColor(0x8f, 0xb8, 0x8a)}, {ui->ImageScore, QColor(0xa8, 0x8f, 0xb8)},
                    {ui->Imagemod, QColor(0xb8, 0x8f, 0x8f)}};
    for (const auto& p : pictures) {
        // lower() puts each picture behind the panel's other children. The event filter then
        // stretches it on every resize of the panel.
        p.image->setPixmap(core::panelPicture(QSize(733, 560), p.tint));
        p.image->lower();
        // The picture fills its panel whatever the panel's size.
        p.image->parentWidget()->installEventFilter(this);
    }
}

QAction* TForm3::command(const QString& name) const {
    // A plain action is looked up first, then a whole menu through its menu action. Neither gives
    // null, which setCommandEnabled skips.
    if (auto* a = findChild<QAction*>(name)) return a;
    if (auto* m = findChild<QMenu*>(name)) return m->menuAction();
    return nullptr;
}

void TForm3::setHint(QAction* action, const QString& hint) {
    // Without a '|', the tool tip and the status hint both get the whole text.
    const int bar = hint.indexOf('|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void TForm3::setCommandEnabled(const QString& name, bool enabled) {
    if (QAction* a = command(name)) a->setEnabled(enabled);
}

void TForm3::toolbarfalse() {
    for (const char* name : kModeCommands) setCommandEnabled(QString::fromLatin1(name), false);
}

void TForm3::toolbartrue() {
    for (const char* name : kModeCommands) setCommandEnabled(QString::fromLatin1(name), true);
    // SpeedImport and ImportADIF1 are switched on here, but toolbarfalse does not switch them off.
    // They keep whatever other code set until the next toolbartrue.
    setCommandEnabled(QStringLiteral("SpeedImport"), true);
    setCommandEnabled(QStringLiteral("ImportADIF1"), true);
}

// index must be 0, 1 or 2; it is not checked.
QLabel* TForm3::statusPanel(int index) const { return panels_[index]; }

void TForm3::setProgressVisible(bool visible) {
    ProgressBar1Action->setVisible(visible);
    if (!visible) ProgressBar1->reset();  // nothing of the last run stays behind
}

std::array<QWidget*, 5> TForm3::overlaidPanels() const {
    // The order of this array does not matter to showPanel, but modeOpen skips PanINI, the start
    // panel.
    return {ui->PanClaim, ui->PanAw, ui->PanScore, ui->PanMOD, ui->PanINI};
}

void TForm3::showPanel(QWidget* panel) {
    // The chosen panel is shown before the others are hidden, so there is never a moment with no
    // panel shown.
    panel->show();
    for (QWidget* other : overlaidPanels())
        if (other != panel) other->hide();
}

bool TForm3::modeOpen() const {
    // isHidden reads the panel's own hide flag, so the answer is right even while the main window
    // itself is not visible, when isVisible would be false for every panel.
    return std::ranges::any_of(overlaidPanels(), [this](const QWidget* p) { return p != ui->PanINI && !p->isHidden(); });
}

void TForm3::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormShow runs again on every program-made show, not on a restore from minimised.
    if (!event->spontaneous()) FormShow();
}

void TForm3::FormShow() {
    move(20, 20);
    UpdateAvailable = false;
    // Only the first dot is removed, so a version text such as 2.15 becomes 215.
    ProgramVersionDigits = QString(kProgramVersion).remove(kProgramVersion.indexOf('.'), 1);
    UpdaterVersionDigits = QString(kUpdaterVersion).remove(kUpdaterVersion.indexOf('.'), 1);
    const QString zip = core::programPath(QStringLiteral("ZEZED.zip"));
    if (QFile::exists(zip)) QFile::remove(zip);
    // mkpath also creates OLDVERSION when it is missing, and succeeds when the folder already
    // exists.
    QDir(core::programPath(QStringLiteral("OLDVERSION"))).mkpath(QStringLiteral("VERS_") + kProgramVersion);
    ui->Updateversion1->setEnabled(false);

    core::DataSet* info = core::Dm ? &core::Dm->info : nullptr;
    // With no data module, or an info table that is closed or empty, every infoText is empty.
    // Every switch then reads as off and the station call is empty.
    const bool haveInfo = info && info->isActive() && !info->isEmpty();
    if (haveInfo) info->first();
    const auto infoText = [&](const char* field) { return haveInfo ? info->text(QString::fromLatin1(field)) : QString(); };

    // Without an update check installed (no update server) not even the internet is asked.
    if (!infoText("CALL").isEmpty() && updateCheck() && form1_ && form1_->InternetAvailable()) updateCheck()(*this);
    Timer2->stop();

    // A missing Calls.dat reads as the list holding only its first line.
    CallList = core::readCallsFile();
    CallList.sort(Qt::CaseInsensitive);

    ui->Speedqso->setEnabled(false);
    ui->PreviousQSO1->setEnabled(false);
    toolbarfalse();
    setHint(ui->endapp, kExitHint);

    showPanel(ui->PanINI);
    ui->Panel3->hide();
    ui->Panel2->show();
    ui->Panel9->hide();
    setProgressVisible(false);

    // Only the exact text "Y" turns a setting on; anything else, empty included, turns it off.
    const bool statusBar = infoText("statusbar") == QLatin1String("Y");
    ui->StatusBar2->setChecked(statusBar);
    ui->StatusBar1->setVisible(statusBar);
    const bool toolBar = infoText("toolbar") == QLatin1String("Y");
    ui->Toolbar2->setChecked(toolBar);
    ui->ToolBar1->setVisible(toolBar);
    ui->LOTWvalid1->setChecked(infoText("LOTW_VALID") == QLatin1String("Y"));
    // The LoTW box on the entry panel is shown only while the menu switch is checked.
    ui->CheckLOTW->setVisible(ui->LOTWvalid1->isChecked());

    StationCall = infoText("CALL").left(12);
    toolbartrue();
    setWindowTitle(kCaption + StationCall);
    // Called last, so the title and commands are in place before the first tick repaints the
    // status bar.
    startClock();
}

void TForm3::startClock() {
    Timer1->setInterval(10);
    Timer1->start();
}

void TForm3::closeMode() {
    // The update command comes back only when FormShow's check found an update.
    ui->Updateversion1->setEnabled(UpdateAvailable);
    if (core::Dm) core::Dm->LogLinkActive = false;
    ui->Edicty1->clear();
    // The UTC field goes back to its empty pattern.
    ui->EDutc->setText(QStringLiteral("__.__"));
    showPanel(ui->PanINI);
    ui->Rlog->setChecked(true);
    ui->Radioall->setChecked(true);
    ui->Panel1->hide();
    ui->PanelMOD->hide();
    ui->PanelPRINT->hide();
    ui->Speedqso->setEnabled(false);
    ui->PreviousQSO1->setEnabled(false);
    if (hooks.hideStateMap) hooks.hideStateMap();
    toolbartrue();
    setCommandEnabled(QStringLiteral("Utility1"), true);
    setCommandEnabled(QStringLiteral("Help1"), true);
    setCommandEnabled(QStringLiteral("SpeedCities"), true);
    setCommandEnabled(QStringLiteral("SpeedButton10"), true);  // help, off while the scores show
    ui->SpeedButton1->setEnabled(true);
    setWindowTitle(kCaption + StationCall);
    setHint(ui->endapp, kExitHint);
    // The county query is reloaded in full, ordered by state and county, so every panel opened
    // later starts from all counties. It is skipped when no database is open.
    if (core::Dm && core::Dm->database().isOpen()) {
        core::DataSet& q = core::Dm->Qcty;
        try {
            q.close();
            q.setSql(QStringLiteral("SELECT * FROM County\norder by state, county"));
            q.open();
            // last() then first() leaves the cursor on the first county after moving through to
            // the last row.
            q.last();
            q.first();
        } catch (const core::DbError& e) {
            // warnOnce shows the same refusal only once per turn of the event loop.
            warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
        }
    }
}

void TForm3::Quit1Click() {
    if (hooks.hideZipWindow) hooks.hideZipWindow();
    Timer2->stop();
    // The entry date becomes today's UTC date, read now.
    ui->eddata->setDate(core::clock().utcNow().date());
    // With a working panel open, Quit closes that panel instead of asking to end the program.
    if (modeOpen()) {
        closeMode();
        return;
    }
    // The confirmation's default button is No, so pressing Enter does not quit.
    if (core::showMessageDialog(QStringLiteral("Do you really want to quit the program?"), core::mtConfirmation,
                                {core::mbYes, core::mbNo}, core::mbNo, 0, this) == core::mrYes)
        close();
}

void TForm3::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // closing_ makes the shutdown steps run only once, even if close events repeat.
    if (closing_) return;
    closing_ = true;
    // The clock stops before the database is disconnected and the application ends.
    Timer1->stop();
    if (core::Dm) core::Dm->disconnectDatabase();
    core::terminateApplication();
}

// Writes Y or N into the first info row, and applies the new state only once the row is posted.
// With no data module, nothing is stored and apply is not called.
void TForm3::storeSwitch(const QString& field, QAction* action, const std::function<void(bool)>& apply) {
    // The action has already changed its check; store the new state.
    const bool on = action->isChecked();
    if (!core::Dm) return;
    core::DataSet& info = core::Dm->info;
    try {
        info.first();
        info.edit();
        info.setValue(field, on ? QStringLiteral("Y") : QStringLiteral("N"));
        info.post();
    } catch (const core::DbError& e) {
        // The edit is dropped and the check flipped back, so the menu again matches what is
        // stored. The slots are connected to triggered, which setChecked does not emit, so this
        // does not call storeSwitch again.
        info.cancel();
        action->setChecked(!on);
        core::showMessageDialog(core::dbErrorInWords(e, QStringLiteral("the setting was not saved")), core::mtError,
                                {core::mbOK}, core::mbOK, 0, this);
        return;
    }
    apply(on);
}

void TForm3::Toolbar2Click() {
    storeSwitch(QStringLiteral("toolbar"), ui->Toolbar2, [this](bool on) { ui->ToolBar1->setVisible(on); });
}

void TForm3::StatusBar2Click() {
    storeSwitch(QStringLiteral("statusbar"), ui->StatusBar2, [this](bool on) { ui->StatusBar1->setVisible(on); });
}

void TForm3::LOTWvalid1Click() {
    storeSwitch(QStringLiteral("LOTW_VALID"), ui->LOTWvalid1, [this](bool on) {
        ui->CheckLOTW->setVisible(on);
        // A box that is hidden counts as unticked.
        if (!on) ui->CheckLOTW->setChecked(false);
    });
}

void TForm3::UserInf1Click() {
    // Opening the user information window switches the update command off.
    ui->Updateversion1->setEnabled(false);
    if (form6_) form6_->show();
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == ui->Edicty1 && core::Dm && core::Dm->Qcty.isActive())
        core::Dm->Qcty.setSort(QStringLiteral("county"));
    if (event->type() == QEvent::FocusIn && (watched == ui->EDutc || watched == ui->UTC1)) {
        // An empty time field is typed from its first digit, wherever it was clicked.
        auto* edit = static_cast<QLineEdit*>(watched);
        // The cursor move is deferred to the next turn of the event loop, so it comes after the
        // click has placed the cursor.
        if (edit->text() == QLatin1String(".")) QTimer::singleShot(0, edit, [edit] { edit->setCursorPosition(0); });
    }
    // While the grid lists the typed call's QSOs, the log query stays as it is.
    if (event->type() == QEvent::FocusIn && watched == ui->Edicall && !ui->Panel3->isVisible()) {
        try {
            EdicallEnter();
        } catch (const core::DbError& e) {
            core::showMessageDialog(core::dbErrorInWords(e, QStringLiteral("the log was not read")), core::mtError,
                                    {core::mbOK}, core::mbOK, 0, this);
        }
    }
    // Handles a resize of any watched widget, but stretches only its direct QLabel children named
    // Image..., which are the panel pictures set in FormCreate.
    if (event->type() == QEvent::Resize) {
        auto* panel = static_cast<QWidget*>(watched);
        for (QLabel* image : panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (image->objectName().startsWith(QLatin1String("Image"))) image->setGeometry(panel->rect());
    }
    // The base filter gets every event, so the watched widgets still receive their focus and
    // resize events.
    return QMainWindow::eventFilter(watched, event);
}

bool TForm3::event(QEvent* event) {
    // Hint events from hovered commands are written into the first status-bar label. Returning
    // true keeps QMainWindow from also showing them as a status-bar message.
    if (event->type() == QEvent::StatusTip) {
        panels_[0]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

QString clockText(const QDateTime& local, const QDateTime& utc) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the -1. The day and month have no
    // leading zeros, and both times are written hours.minutes.
    static const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const QDate d = local.date();
    return QStringLiteral(" %1/%2/%3 - %4 at %5 Loc - %6 UTC ")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(QLatin1String(days[d.dayOfWeek() - 1]), local.time().toString(QStringLiteral("hh.mm")),
             utc.time().toString(QStringLiteral("hh.mm")));
}

int memoryLoad() {
    // Reads the figures from /proc/meminfo; where that file cannot be opened the load is -1.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    qint64 total = -1, available = -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // A line such as "MemTotal:   16000000 kB" becomes the parts "MemTotal:", "16000000" and
        // "kB".
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2) continue;
        if (parts[0] == "MemTotal:") total = parts[1].toLongLong();
        else if (parts[0] == "MemAvailable:") available = parts[1].toLongLong();
    }
    // A missing MemAvailable line also gives -1, which the status bar shows as "-1 %".
    if (total <= 0 || available < 0) return -1;
    // For example, a total of 16000000 with 4000000 available gives 12000000 * 100 / 16000000 =
    // 75. The qint64 product keeps the times 100 from overflowing, and the division truncates.
    return static_cast<int>((total - available) * 100 / total);
}

void TForm3::Timer1Timer() {
    LastUtcTime = core::clock().utcNow();
    LastLocalTime = core::clock().localNow();
    // Both times are refreshed on every tick. On the one-second interval, the labels are redrawn
    // only when the local second reads 1, once a minute, which matches the clock's hours.minutes.
    if (Timer1->interval() == 1000 && LastLocalTime.time().second() != 1) return;
    // The first tick, on the short interval from startClock, falls through to here and redraws at
    // once; after that the interval stays at one second.
    Timer1->setInterval(1000);
    panels_[2]->setText(QStringLiteral(" Memory in use %1 %").arg(memoryLoad()));
    panels_[1]->setText(clockText(LastLocalTime, LastUtcTime));
}

void TForm3::Timer2Timer() {
    reports::ZoomPreviewTo100(Timer2);
}

}  // namespace logbook
