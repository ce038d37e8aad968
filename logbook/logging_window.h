#pragma once
// The logging window: the main window the user works in. Its working areas are
// overlaid panels, one open at a time; a tool bar and menus open them and the other
// windows; the status bar shows hints, the clock and the memory load.
#include "countydb/data_module.h"
#include "widgets/logging_window_link.h"

#include <QDateTime>
#include <QMainWindow>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QProgressBar;
class QTimer;

namespace Ui {
class TForm3;
}

namespace core {
class DbError;
class TForm1;
class TForm6;
}  // namespace core

namespace reports {
struct ReportChoice;
}  // namespace reports

namespace online {
class CityLookup;
class TForm23;
}  // namespace online

namespace logbook {

class TForm9;
class TForm10;
class TForm16;
class TFrame5;
class TypingFilter;

// Windows that other parts of the program add; the logging window calls them when set.
struct WindowHooks {
    std::function<void()> hideStateMap;
    std::function<void()> showStateMap;           // shows the state map window for the active entry tab
    std::function<bool()> stateMapShowing;
    std::function<void(int row)> labelStateMap;   // a worked county clicked while the map shows
    std::function<void()> showAlaskaList;
    std::function<void()> closeAlaskaList;
    std::function<void()> hideZipWindow;
    std::function<void(const QString& level)> previewApplicationForm;  // the application form of a level
    std::function<void()> printEmptyApplicationForm;
};

class TForm3 : public QMainWindow, public core::LoggingWindowLink {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Fields other windows share.
    QString StationCall;
    bool UpdateAvailable = false;
    QString ProgramVersionDigits;
    QString UpdaterVersionDigits;
    QStringList CallList;
    QDateTime LastUtcTime;
    QDateTime LastLocalTime;
    QString MapMode;
    QString AwardLevel;

    // The update check run when the window is shown; the online library installs it.
    static std::function<void(TForm3&)>& updateCheck();

    void setStartWindow(core::TForm1* form) { form1_ = form; }
    void setUserInformationWindow(core::TForm6* form) { form6_ = form; }
    void setZipWindow(online::TForm23* form) { form23_ = form; }
    void setPreviousQsosWindow(TForm9* form) { form9_ = form; }
    void setAboutWindow(TForm10* form) { form10_ = form; }
    void setIndependentCitiesWindow(TForm16* form) { form16_ = form; }
    // Opens the ADIF import window (the import library installs it).
    std::function<void(TForm3&)> showImportWindow;
    // After the import window closed: gives back the commands kept off while it was open.
    void updateCommandsAfterImport();
    // Opens the update download window (the online library installs it).
    std::function<void(TForm3&)> showUpdateWindow;

    // LoggingWindowLink
    QWidget* loggingWindow() override { return this; }
    void toolbarfalse() override;
    void toolbartrue() override;
    void setCommandEnabled(const QString& name, bool enabled) override;
    bool updateAvailable() const override { return UpdateAvailable; }

    // A command (menu item, tool-bar button or whole menu) by its name.
    QAction* command(const QString& name) const;
    // True while one of the working panels is open (the start panel is not one).
    bool modeOpen() const;
    // Closes the open working panel and returns to the start panel.
    void closeMode();
    // Shows or hides the tool bar's progress bar, and the room it takes.
    void setProgressVisible(bool visible);
    // Status-bar panels: 0 hints, 1 clock, 2 memory load.
    QLabel* statusPanel(int index) const;
    // Sets a command's hint: the text before "|" is the tool tip, after it the status-bar hint.
    static void setHint(QAction* action, const QString& hint);

    Ui::TForm3* form() const { return ui.get(); }

    WindowHooks hooks;
    TFrame5* Frame51 = nullptr;
    TFrame5* Frame52 = nullptr;

    // Modify panel: whether the loaded county's QSO has its log row, and the kind of its
    // confirmation ("N" worked or none, "P" paper, "E" eQSL, "L" LoTW).
    bool LogRowFound = false;
    QString QslKind = QStringLiteral("N");

    // Recounts the scores of every state and the totals, showing them in the scores grids.
    // Returns false when it failed (the error has been shown).
    bool UpdateScore();

    // The shared county query run again with new SQL (values bound in order).
    static void requeryQcty(const QString& sql, const QVariantList& values = {});
    // The SQL that holds every county, as the all-states tab loads it.
    static const QString kAllCountiesSql;

public slots:
    void Quit1Click();
    void Toolbar2Click();
    void StatusBar2Click();
    void LOTWvalid1Click();
    void UserInf1Click();
    void Timer1Timer();
    void Timer2Timer();

    // Entry panel: county selection, call entry, Save.
    void Claimcounty1Click();
    void EdictyChange();
    void Frame451DBGrid1CellClick(int row);
    void Frame41DBGrid1CellClick(int row);
    void sceglicontea();
    void Frame51PAGEC1Change();
    void framePageChange(TFrame5* frame);
    void mostrastato();
    void showusa();
    void SpeedButton2Click(QObject* sender);
    void EdicallEnter();
    void EdicallChange();
    void ComboM1Change();
    void SpeedsaveClick();
    void CheckConfClick();
    void checkEqslClick();
    void CheckLOTWClick();
    void ButtResetClick();

    // Modify panel.
    void WorkedtoAccredited1Click();
    void Frame52PAGEC1Change();
    void Edicty1Change();
    void SpeedModifyClick();
    void SpeedconfClick();
    void StatusChange(int index);
    void SpeedButton3Click();
    void SpeedButton5Click();
    void SpeedButton4Click();
    void SpeeddelClick();
    void SpeedButton6Click();

    // Scores panel.
    void ViewUpdates1Click(QObject* sender);

    // Awards panel.
    void ClaimAwards1Click();
    void DBCtrlGrid1DblClick();
    bool StringGrid1SelectCell(int column, int row);
    void SpeedButton9Click();
    void ComboNChange();
    void Button6Click();
    void Button3Click();
    void Button4Click();
    void SpeedButton8Click();
    void SpeedprClick();
    void usa500Click(const QString& level);
    void PrintApplicationForm1Click();

    // County lookups (on the web, or in the ZIP code table).
    void BuCtynameClick();
    void BuCtyZIPClick();
    void SearchCounty1Click();
    void oxButton1Click();  // the same, with the hourglass while the page's window is looked for

    // Print panel.
    void Reports1Click();
    void RupdClick(int tag);
    void RadioworkClick();
    void Edit1Change();
    void CheckComplClick();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // The overlaid panels of the window's middle: entry, awards, scores, the one the
    // modify and print panels share, and the start panel.
    std::array<QWidget*, 5> overlaidPanels() const;
    // Shows one of the overlaid panels and hides the others.
    void showPanel(QWidget* panel);
    // Starts the clock from a first tick that repaints it at once.
    void startClock();
    void storeSwitch(const QString& field, QAction* action, const std::function<void(bool)>& apply);
    void setUpEntryPanel();
    void pointToState(const QString& caption, const QVariant& x, const QVariant& y);
    void setStatusLabel(const QString& w);
    bool saveQso();
    void warn(const QString& text);
    // A refusal of the database, told once however many reads of one click or key it stopped:
    // the same text again before the event loop's next turn is not shown again.
    void warnOnce(const QString& text);
    QString toldThisTurn_;
    // After a change the database refused (rolled back): the shared county query drops
    // its edit, is read again only when it took the change in memory (or the database is
    // not held elsewhere), and the user is told what was not done. Nothing of the error
    // leaves the handler.
    void writeRefused(const core::DbError& error, const QString& notDone, bool countyPosted);
    void uncheckConfirmBoxes();
    void clearEntryFields();

    TypingFilter* edictyFilter_ = nullptr;
    // What the fields held before a known call filled them, and that call: the fields go
    // back when the typed call no longer is that call.
    struct CallFill {
        QString call, date, utc, name, city, rsts, rstr;
        int mode = -1, band = -1;
    };
    std::optional<CallFill> callFill_;
    void restoreBeforeFill();

    // Modify panel.
    struct CountyKey {
        QString sigla, county;
        bool isEmpty() const { return county.isEmpty(); }
    };
    struct LoadedCounty {
        CountyKey key;
        QString w, call, data, band, mode, utc, state;
        qint64 logRow = -1;  // the rowid of its QSO's log row, -1 when none
        bool fixed = false;  // its stored QSL_FIXED
    };
    void setUpModifyPanel();
    void setUpScorePanel();
    void clearModifyFields();
    void loadModifyCounty();
    void loadModifyFromGrid(bool allStates);
    bool modifyCountyLoaded();
    bool writeLoadedCounty(const QVariantMap& fields);
    void nextCounty(const QString& letter);
    qint64 findLogRow(const QString& call, const QString& sigla, const QString& county, const QString& data,
                      const QString& band, const QString& mode, const QString& utc) const;
    void fillScoreGrids(bool counted);
    void setUpPrintPanel();
    void setUpLookups();
    void fillLookedUpCounty(const QString& county, const QStringList& otherCounties);
    void setUpAwardPanel();
    void setUpCommands();
    TForm9* form9_ = nullptr;
    TForm10* form10_ = nullptr;
    TForm16* form16_ = nullptr;
    // The award levels for which the certificate call and name edits were opened.
    QString callEditLevel_;
    QString nameEditLevel_;
    bool internetAvailable() const;
    online::TForm23* form23_ = nullptr;
    online::CityLookup* cityLookup_ = nullptr;
    int reportKindTag() const;
    reports::ReportChoice reportChoice() const;
    void previewMrcCards();
    void filterMrcCalls();
    bool SkipCompletion = false;
    LoadedCounty loaded_;

    std::unique_ptr<Ui::TForm3> ui;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* TimerCTY = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QAction* ProgressBar1Action = nullptr;  // the progress bar's place on the tool bar
    QLabel* panels_[3] = {};
    core::TForm1* form1_ = nullptr;
    core::TForm6* form6_ = nullptr;
    bool closing_ = false;
};

// The clock text of the status bar for a local and a UTC time.
QString clockText(const QDateTime& local, const QDateTime& utc);
// The memory load in percent, from the system's memory figures; -1 when unknown.
int memoryLoad();

// The program's one logging window, set while it exists.
extern TForm3* Form3;

}  // namespace logbook
