/*
 * Leads the user through the three steps of an ADIF import: choosing a file that holds both CNTY
 * and DXCC tags, choosing whether to extract part of it first, then choosing the automatic or the
 * selective import. FormShow puts every step back to locked and unchecked each time the
 * application shows the window. Each choice's handler opens the next step and unchecks the choices
 * after it, so a later step never keeps a choice made before an earlier one changed. The automatic
 * import runs through runAutomaticImport with the window itself passed in, and running_ refuses
 * any close until it returns. Four status panels share one bar, kept fitting by fitStatusPanels.
 */
#include "adif/import_window.h"

#include "adif/extract_window.h"
#include "adif/grid_columns.h"
#include "adif/hourglass.h"
#include "adif/import_input.h"
#include "adif/selective_import.h"
#include "widgets/contrast.h"
#include "countydb/data_module.h"
#include "connection/db_error.h"
#include "widgets/functions.h"
#include "widgets/grid_columns.h"
#include "desktop/platform.h"
#include "files/program_folder.h"
#include "ui_import_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QShowEvent>
#include <QStatusBar>
#include <algorithm>
#include <climits>

namespace adif {

namespace {

// Background of a step that is locked.
const QColor kLocked(0xC0, 0xC0, 0xC0);
// Background of PanIncl, locked or open.
const QColor kWindowColour(0xD2, 0xD7, 0xDB);

// The file dialog of the first step: ADIF files, their extension in any case.
QString askForAdifFile(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QString(), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Each bracket pattern matches one letter in either case, so both log.adi and LOG.ADI are
    // listed; HideNameFilterDetails keeps the patterns out of the filter's label.
    dialog.setNameFilters({QStringLiteral("File ADIF (*.ADI, *.ADIF) (*.[Aa][Dd][Ii])"), QStringLiteral("(*.[Aa][Dd][Ii][Ff])")});
    // Cancel, or no file selected, gives an empty string, which Button1Click takes as no choice
    // made.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

// chooseAdifFile starts as the file dialog but can be replaced, and Button1Click calls it only
// when it is set.
TForm17::TForm17(LoggingWindowAccess loggingWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      chooseAdifFile(askForAdifFile),
      ui(std::make_unique<Ui::TForm17>()),
      logging_(std::move(loggingWindow)) {
    ui->setupUi(this);
    setFixedSize(604, 445);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The bar is placed by hand in the fixed window's bottom 20 pixels: 425 + 20 = 445, the
    // window's height.
    StatusBar1->setGeometry(0, 425, 604, 20);
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(StatusBar1);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusBar1->addWidget(statusPanels_[i]);
    }
    // Sized before any text is set, so the widths come from the designed texts alone.
    fitStatusPanels();

    connect(ui->Button1, &QPushButton::clicked, this, &TForm17::Button1Click);
    // The choices act when they are clicked, with the mouse or the keyboard alike.
    connect(ui->FilterYet, &QRadioButton::clicked, this, &TForm17::FilterYetMouseUp);
    // A press locks step 3 before the click's extraction runs; the click opens it again only for a
    // _USActy file.
    connect(ui->FilterDo, &QRadioButton::pressed, this, &TForm17::FilterDoMouseDown);
    connect(ui->FilterDo, &QRadioButton::clicked, this, &TForm17::FilterDoMouseUp);
    connect(ui->AutoImp, &QRadioButton::clicked, this, &TForm17::AutoImpMouseUp);
    connect(ui->SelectImp, &QRadioButton::clicked, this, &TForm17::SelectImpMouseUp);
    connect(ui->SelectNeed, &QRadioButton::clicked, this, &TForm17::SelectNeedMouseUp);
    connect(ui->lotw1, &QCheckBox::toggled, this, &TForm17::lotw1Click);
    connect(ui->button2, &QToolButton::clicked, this, &TForm17::button2Click);
    connect(ui->Button3, &QToolButton::clicked, this, &TForm17::Button3Click);
    connect(ui->button4, &QToolButton::clicked, this, &TForm17::button4Click);
    setUpSelectivePanel();
}

TForm17::~TForm17() = default;

QWidget* TForm17::mainWindow() const { return logging_.window ? logging_.window : parentWidget(); }

QString TForm17::statusText(int panel) const {
    // A panel outside 0 to 3 reads as empty here, whereas setStatus takes the index as given.
    return panel >= 0 && panel < 4 ? statusPanels_[panel]->text() : QString();
}

void TForm17::setStatus(int panel, const QString& text) {
    statusPanels_[panel]->setText(text);
    fitStatusPanels();
}

bool TForm17::panelsFitBar() const {
    // The layout is activated first so the geometries already reflect the widths just set.
    StatusBar1->layout()->activate();
    int right = 0;
    for (const QLabel* panel : statusPanels_) {
        // A panel starting left of the previous one's right edge overlaps it; for example panels
        // at 0–99 and 95–190 do not fit.
        if (panel->x() < right) return false;
        right = panel->geometry().right() + 1;
    }
    return right <= StatusBar1->width();
}

void TForm17::fitStatusPanels() {
    // Each panel is as wide as its text, and at least as wide as the texts of a file of a
    // few thousand lines, so that the panels stand still while the counts grow. When the
    // texts of a large file need more than the bar, the bar's font gets smaller, half a
    // point at a time.
    static const char* const kDesigned[4] = {" 8888 rows examined / 8888", " 8888 records modified", " 8888 modified to confirmed",
                                             " 88888 Rows"};
    QFont font = StatusBar1->font();
    for (;;) {
        const QFontMetrics fm(font);
        for (int i = 0; i < 4; ++i) {
            QLabel* panel = statusPanels_[i];
            panel->setFont(font);
            // Both margins, both frame edges and one average character of slack are added to the
            // text's width.
            const int room = 2 * panel->margin() + panel->frameWidth() * 2 + fm.averageCharWidth();
            panel->setFixedWidth(std::max(fm.horizontalAdvance(QString::fromLatin1(kDesigned[i])), fm.horizontalAdvance(panel->text())) + room);
        }
        // The font stops shrinking at 5 points even if the panels still overflow: a 9-point font
        // is tried at 8.5, 8, and so on, at most down to 5.
        if (panelsFitBar() || font.pointSizeF() <= 5) return;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
}

void TForm17::showError(const QString& message) {
    core::MessageDlgCentered(message, core::mtError, {core::mbOK}, core::mbOK, 0, this);
}

void TForm17::inform(const QString& message) {
    core::MessageDlgCentered(message, core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
}

// An empty result means the work finished; an exception of any type becomes its text through
// reasonOf.
QString TForm17::failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        return reasonOf(std::current_exception());
    }
    return {};
}

void TForm17::setPanelOpen(QWidget* panel, bool open, const QColor& openColour) {
    panel->setEnabled(open);
    // A locked step's texts stay readable on its grey.
    core::setBackgroundKeepingTextReadable(panel, open ? openColour : kLocked);
    panel->setAutoFillBackground(true);
}

void TForm17::setStep(int step, bool open) {
    // Step 2 is GroupBox2; any other step number means GroupBox3.
    QWidget* group = step == 2 ? static_cast<QWidget*>(ui->GroupBox2) : ui->GroupBox3;
    setPanelOpen(group, open, palette().color(QPalette::Button));
}

void TForm17::uncheckChoices(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        auto* radio = findChild<QRadioButton*>(QString::fromLatin1(name));
        // A radio button cannot be unchecked while it is auto-exclusive, so exclusivity is lifted
        // around setChecked(false). Each name must be that of a radio button among the window's
        // children.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

void TForm17::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as the system restoring the window, keeps the steps as they are;
    // only the application's show resets them.
    if (!event->spontaneous()) FormShow();
}

// The first step names the folder as this system writes it; a path too long for the line
// loses its middle, so that its start and the folder's own name stay in sight.
void TForm17::showImportFolder() {
    const QString before = QStringLiteral("Put your Adif file in the folder ");
    const QString after = QStringLiteral(" and select it");
    const QFontMetrics metrics(ui->Label5->font());
    // For example, a 400-pixel label whose fixed texts take 300 pixels leaves 100 for the folder;
    // a negative room is clamped to 0.
    const int room = ui->Label5->contentsRect().width() - metrics.horizontalAdvance(before + after);
    const QString folder = QDir::toNativeSeparators(core::programPath(QStringLiteral("ADIF_IMPORT")));
    ui->Label5->setText(before + metrics.elidedText(folder, Qt::ElideMiddle, std::max(room, 0)) + after);
}

void TForm17::FormShow() {
    core::center(this, mainWindow());
    // Moved 15 pixels below the centre, then kept on the screen.
    core::moveOnScreen(this, pos() + QPoint(0, 15));
    // Columns are set up only for grids without a model, and only when the data module exists.
    if (core::Dm && !ui->DBGrid1->model()) {
        showInImportGrid(ui->DBGrid1, &core::Dm->cty,
                   {{"COUNTY", "County", 111}, {"STATE", "State", 105}, {"SIGLA", ".", 25, true}, {"CALL", "Call"},
                    {"DATA", "Date", 0, true}, {"MODE", "Mode", 31, true}, {"BAND", "Mhz.", 31, true}});
        showInImportGrid(ui->dblog, &core::Dm->log,
                   {{"CALL", "Call", 97}, {"DATA", "Date", 0, true}, {"MODE", "Mode", 47, true}, {"BAND", "Mhz.", 0, true},
                    {"RSTS", "RST"}, {"NAME", "Name", 78}, {"CITY", "city", 104}});
        showInImportGrid(ui->DBGrid3, &core::Dm->cty,
                   {{"COUNTY", "County", 133}, {"SIGLA", "State", 30, true}, {"CALL", "Call"}, {"DATA", "Date", 0, true},
                    {"MODE", "Mode", 31, true}, {"BAND", "Band", 31, true}, {"W", "w/c", 25}, {"EQSL", "eqsl", 25},
                    {"LOTW", "lotw", 25}});
    }
    ui->Panels->setCurrentWidget(ui->Panstep);
    showImportFolder();
    ui->EdSelect->clear();
    AdifPath.clear();
    setStep(2, false);
    setStep(3, false);
    uncheckChoices({"FilterYet", "FilterDo", "AutoImp", "SelectImp", "SelectNeed"});
    ui->button2->setEnabled(false);
    ui->Button3->setEnabled(false);
    ui->button4->setEnabled(true);
    ui->ToolBar1->setEnabled(true);
    ui->eqsl1->setChecked(true);
    ui->lotw1->setChecked(false);
    // The LoTW choice is shown only when the callback is set and reports LoTW as valid.
    ui->lotw1->setVisible(logging_.lotwValid && logging_.lotwValid());
    setPanelOpen(ui->PanIncl, false, kWindowColour);
    ui->PanWait->hide();
    ui->PrBar1->hide();
    for (int i = 0; i < 4; ++i) setStatus(i, QString());
    showScores();
    // A failure here is shown but does not stop the window from opening.
    try {
        startQslToFind();
    } catch (const ImportError& e) {
        showError(e.message());
    }
}

void TForm17::showScores() {
    // Without a data module or an active info set the labels keep their text; an empty set clears
    // them. Each label's object name is the field it shows.
    if (!core::Dm || !core::Dm->info.isActive()) return;
    core::Dm->info.first();
    for (QLabel* label : {ui->ctyT, ui->ctyW, ui->ctyC, ui->ctyR})
        label->setText(core::Dm->info.isEmpty() ? QString() : core::Dm->info.text(label->objectName()));
}

void TForm17::Button1Click() {
    const QString path = chooseAdifFile ? chooseAdifFile(this, core::programPath(QStringLiteral("ADIF_IMPORT"))) : QString();
    if (path.isEmpty()) return;
    bool tagsThere = false;
    // A large file takes a while to look through: the hourglass shows it.
    showHourglass();
    try {
        AdifFile file(path, fileReading);
        // foundNoCase returns one bit per tag; 0b11 means both were found, while 0b01 (only CNTY)
        // leads to the warning below.
        tagsThere = foundNoCase(file, {"<CNTY:", "<DXCC:"}) == 0b11;
        // A file that changed while it was read is not kept; the user must choose it again.
        if (file.changed()) throw ImportError(fileChangedText(path, QStringLiteral("Choose it again when the program "
                                                                                  "that writes it has finished.")));
    } catch (const ImportError& e) {
        showDefaultCursor();
        showError(e.message());
        return;
    }
    showDefaultCursor();
    if (!tagsThere) {
        core::MessageDlgCentered(QStringLiteral("Tag \"<CNTY\" or \"<DXCC\" is missing.\rYour Logger program did not export "
                                                "all needed information.\rImportation is not possible"),
                                 core::mtWarning, {core::mbOK}, core::mbOK, 0, mainWindow());
        return;
    }
    // The path is kept only once both checks pass; step 2 then opens with its choices cleared.
    AdifPath = path;
    ui->EdSelect->setText(QFileInfo(path).fileName().toUpper());
    setStep(2, true);
    uncheckChoices({"FilterYet", "FilterDo"});
    setPanelOpen(ui->PanIncl, true, kWindowColour);
}

void TForm17::FilterYetMouseUp() {
    setStep(3, true);
    uncheckChoices({"AutoImp", "SelectImp", "SelectNeed"});
}

void TForm17::FilterDoMouseDown() {
    setStep(3, false);
    uncheckChoices({"AutoImp", "SelectImp", "SelectNeed"});
}

void TForm17::FilterDoMouseUp() {
    showHourglass();
    // A TForm22 set from elsewhere is used as it is; otherwise the window makes its own once and
    // keeps it.
    if (!form22_) {
        if (!ownForm22_) ownForm22_ = std::make_unique<TForm22>(this);
        form22_ = ownForm22_.get();
    }
    QString name = ui->EdSelect->text();
    QString path = AdifPath;
    // Name and path are replaced only when the extraction reports success.
    if (form22_->extractFor(this, name, path)) {
        ui->EdSelect->setText(name);
        AdifPath = path;
    }
    showDefaultCursor();
    // Step 3 opens only for a file whose name holds _USActy in any case; otherwise it stays locked
    // from the press.
    if (ui->EdSelect->text().contains(QLatin1String("_USActy"), Qt::CaseInsensitive)) {
        setStep(3, true);
        uncheckChoices({"AutoImp", "SelectImp", "SelectNeed"});
    }
}

// Each import choice enables only its own start button.
void TForm17::AutoImpMouseUp() {
    ui->button2->setEnabled(true);
    ui->Button3->setEnabled(false);
}

void TForm17::SelectImpMouseUp() {
    ui->button2->setEnabled(false);
    ui->Button3->setEnabled(true);
}

void TForm17::SelectNeedMouseUp() { SelectImpMouseUp(); }

void TForm17::lotw1Click() {
    // The reminder appears only when the box is checked while LoTW is not yet valid; unchecking is
    // silent.
    if (!ui->lotw1->isChecked() || (logging_.lotwValid && logging_.lotwValid())) return;
    inform(QStringLiteral("Score and reports will now calculate also LOTW confirmation, but\rremember that at the moment "
                          "only paper and eQSL confirmation are valid for the award USA-CA.\rWhen LOTW confirmation will "
                          "be valid, please check \"LOTW confirmation valid\" in the menu Utility\rand this message will "
                          "disappear"));
}

void TForm17::button4Click() { close(); }

void TForm17::closeEvent(QCloseEvent* event) {
    // A close during an import is refused, and done below likewise returns without closing.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm17::done(int result) {
    if (running_) return;
    // FormClose runs only while the window is visible, so a done on a hidden window does not
    // repeat it.
    if (isVisible()) FormClose();
    QDialog::done(result);
}

void TForm17::FormClose() {
    // A selective import left without Done takes its table with it.
    if (ui->Panels->currentWidget() == ui->Panel2) endSelectiveImport();
    // The grids let go of the data sets while the window is closed: a hidden grid over
    // the log would be brought up to date (the log counted) at every QSO saved.
    for (QTableView* grid : {ui->DBGrid1, ui->dblog, ui->DBGrid3}) core::clearGrid(grid);
    if (logging_.updateCommandsAfterImport) logging_.updateCommandsAfterImport();
}

// The automatic import.

bool TForm17::eqslTaken() const { return ui->eqsl1->isChecked(); }

bool TForm17::lotwTaken() const { return ui->lotw1->isChecked(); }

void TForm17::confirmationTagMissing(ConfirmationSource source) {
    (source == ConfirmationSource::Eqsl ? ui->eqsl1 : ui->lotw1)->setChecked(false);
    core::MessageDlgCentered(missingTagWarning(source), core::mtWarning, {core::mbOK}, core::mbOK, 0, mainWindow());
}

void TForm17::progress(const ImportProgress& p) { showProgress(p); }

void TForm17::showProgress(const ImportProgress& p) {
    // The bar takes int: the total is capped at INT_MAX and the lines examined at the total.
    const int total = static_cast<int>(std::min<qsizetype>(p.totalLines, INT_MAX));
    if (ui->PrBar1->maximum() != total) ui->PrBar1->setRange(0, total);
    ui->PrBar1->setValue(static_cast<int>(std::min<qsizetype>(p.linesExamined, total)));
    ui->PrBar1->show();
    setStatus(3, QStringLiteral(" %1 Rows").arg(p.totalLines));
    // Panel 0 keeps its text until a line has been examined; panels 1 and 2 are cleared while
    // their counts are zero.
    if (p.linesExamined > 0) setStatus(0, QStringLiteral(" %1 rows examined / %2").arg(p.linesExamined).arg(p.totalLines));
    setStatus(1, p.modified > 0 ? QStringLiteral(" %1 records modified").arg(p.modified) : QString());
    setStatus(2, p.confirmed > 0 ? QStringLiteral(" %1 modified to confirmed").arg(p.confirmed) : QString());
    // Events are processed so the bar and panels repaint during the import; closing is still
    // refused through running_.
    QCoreApplication::processEvents();
}

void TForm17::recordsImported(const ImportCounters& counters) {
    ui->PrBar1->hide();
    showDefaultCursor();
    inform(importSummaryText(counters));
}

void TForm17::scoreUpdate() {
    showHourglass();
    ui->PanWait->show();
    ui->PanWait->raise();
    // User input is excluded so the wait panel paints without clicks acting while the score is
    // computed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (logging_.updateScore) logging_.updateScore();
    ui->PanWait->hide();
    if (logging_.hideScorePanel) logging_.hideScorePanel();
    showDefaultCursor();
    showScores();
}

void TForm17::button2Click() {
    ui->ToolBar1->setEnabled(false);
    setStatus(1, QString());
    setStatus(2, QString());
    showHourglass();
    ui->Panels->setCurrentWidget(ui->PanAuto);
    // running_ is cleared after the import on every outcome, since failureOf catches any
    // exception.
    running_ = true;
    AutomaticImportSetup setup;
    setup.dataModule = core::Dm;
    setup.updateScore = [this] { scoreUpdate(); };
    ImportCounters counters;
    // counters is assigned only when the import returns normally.
    const QString failure = failureOf([&] { counters = runAutomaticImport(AdifPath, *this, setup); });
    running_ = false;
    ui->PrBar1->hide();
    ui->PanWait->hide();
    showDefaultCursor();
    ui->ToolBar1->setEnabled(true);
    // On failure the window goes back to the steps with the error, and neither file is offered.
    if (!failure.isEmpty()) {
        ui->Panels->setCurrentWidget(ui->Panstep);
        showError(failure);
        return;
    }
    if (!counters.fileChanged.isEmpty())
        core::MessageDlgCentered(counters.fileChanged, core::mtWarning, {core::mbOK}, core::mbOK, 0, this);
    if (!counters.unfinished.isEmpty())
        core::MessageDlgCentered(counters.unfinished, core::mtWarning, {core::mbOK}, core::mbOK, 0, this);
    // Each file opens only on Yes; No is the default answer.
    const auto offerToOpen = [this](const QString& question, const QString& file) {
        if (core::MessageDlgCentered(question, core::mtInformation, {core::mbYes, core::mbNo}, core::mbNo, 0, this) ==
            core::mrYes)
            core::OpenDocument(file, this);
    };
    // The error report is offered when errors were found, then QSLToFind.txt when at least one QSL
    // is to be found.
    if (counters.errorsFound)
        offerToOpen(QStringLiteral("Do you like to open the file Error_Import.txt now?"), errorReportPath());
    if (counters.found > 0) offerToOpen(QStringLiteral("Do you like to open the file QSLToFind.txt now?"), qslToFindPath());
    ui->Panels->setCurrentWidget(ui->Panstep);
}

}  // namespace adif
