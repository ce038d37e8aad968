/*
 * Runs the program's real windows over a throwaway database and opens them in named states for the
 * fit test and for rendering. Program builds the windows in a temporary folder filled with sample
 * data. For its lifetime, it swaps message boxes for their default answers and keeps laid-out
 * reports instead of showing them. Each WindowState opens one window through Program::Parts, and
 * Program::show first hides or deletes what the previous state opened, then lets the new window
 * settle. The returned Shown carries the window and, for previews, the report that was laid out.
 */
#include "fit/window_table.h"

#include "app/program_windows.h"
#include "adif/alaska_window.h"
#include "adif/extract_window.h"
#include "adif/import_window.h"
#include "countydb/data_module.h"
#include "widgets/message_dialog.h"
#include "startwindows/start_window.h"
#include "countydb/startup.h"
#include "startwindows/user_info_window.h"
#include "logbook/about_window.h"
#include "logbook/independent_cities_window.h"
#include "logbook/logging_window.h"
#include "logbook/previous_qsos_window.h"
#include "logbook/score_update.h"
#include "logbook/state_tabs.h"
#include "logbook/version.h"
#include "logbook/whats_new_window.h"
#include "online/online_config.h"
#include "online/update_download_window.h"
#include "online/zip_search_window.h"
#include "reports/mrc_card_window.h"
#include "reports/report_commands.h"
#include "reportengine/report_preview.h"
#include "reports/state_map_window.h"
#include "skin/skinned_form.h"
#include "support/temp_program_folder.h"
#include "ui_logging_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

namespace fit {

namespace {

// Answers every box with its default button, so that no window waits for a user.
class QuietMessages : public core::MessageDialogService {
public:
    // Registers itself when built and unregisters when destroyed, so it must outlive every window
    // that might ask a question.
    QuietMessages() { core::setMessageDialogService(this); }
    ~QuietMessages() override { core::setMessageDialogService(nullptr); }
    // Each box returns the result of its default button, the answer a user pressing Enter would
    // give.
    int show(const core::MessageRequest& r) override { return core::resultOf(r.defaultButton); }
};

// Keeps the laid-out reports in place of showing them.
class KeptPreviews : public reports::PreviewService {
public:
    KeptPreviews() { reports::setPreviewService(this); }
    ~KeptPreviews() override { reports::setPreviewService(nullptr); }
    // Each report is copied into kept. Parts::preview clears the list before each command.
    void preview(const reports::LaidOutReport& report, QWidget*) override { kept.push_back(report); }
    std::vector<reports::LaidOutReport> kept;
};

void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    // A failing statement throws with the SQL and the driver's error, which stops building the
    // program.
    if (!q.exec(sql)) throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

// The station, a worked or confirmed QSO in about one county of six (every Texas county
// but one in three, every Alaska district, the longest names), the log of those QSOs
// and a dozen more in Harris county, and the first award level claimed.
void fillRealisticData(const QString& path) {
    // The inner block ends the QSqlDatabase handle before removeDatabase. Removing a connection
    // that still has a handle in use leaves it open.
    const QString connection = QStringLiteral("fit-data");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) throw std::runtime_error("cannot open the test database");
        run(db, QStringLiteral(
                    "UPDATE INFO SET CALL='WB2WXYZ', Name='BARTHOLOMEW FEATHERSTONE', address='1234 Mockingbird Lane Apt. 56', "
                    "town='Colorado Springs', state='Colorado', zip='80903', locator='DM78QU', email='wb2wxyz@example.net', "
                    "phoneH='+1 719 555 0123', phoneW='+1 719 555 0456', call1='KC0ABC', call2='N0XYZ', call3='WB0QRP', "
                    "call4='K0LONG', country='United States', comment='Operating mostly portable from the mountains', "
                    "award='1234', toolbar='Y', statusbar='Y', LOTW_VALID='Y'"));
        // Two rowids in twelve give about one county in six. Texas and the named long county names
        // are added on top, and Texas keeps only the rowids not divisible by three.
        const QString worked = QStringLiteral(
            "(rowid % 12 IN (0, 1)) OR (sigla='TX' AND rowid % 3 <> 0) OR sigla='AK' "
            "OR county IN ('ST. JOHN THE BAPTIST', 'LAKE OF THE WOODS')");
        // Values cycle on rowid so that each column holds a mix of lengths. For example, rowid 12
        // is worked, and since 12 % 12 is not 1 and 12 % 5 is not 0 it is marked 'C'.
        run(db, QStringLiteral(
                    "UPDATE COUNTY SET w = CASE WHEN rowid % 12 = 1 OR rowid % 5 = 0 THEN 'W' ELSE 'C' END, "
                    "call = (CASE rowid % 3 WHEN 0 THEN 'WB' WHEN 1 THEN 'KC' ELSE 'N' END) || (rowid % 10) || "
                    "substr('ABCDEFGHIJKLMNOPQRSTUVWXYZ', rowid % 26 + 1, 1) || substr('QWERTYUIOPASDFGHJKLZXCVBNM', rowid % 23 + 1, 1) || "
                    "substr('MNBVCXZLKJHGFDSAPOIUYTREWQ', rowid % 19 + 1, 1), "
                    "data = printf('%02d/%02d/%04d', rowid % 28 + 1, rowid % 12 + 1, 2000 + rowid % 24), "
                    "city = CASE rowid % 4 WHEN 0 THEN 'COLORADO SPRINGS' WHEN 1 THEN 'JACKSONVILLE' WHEN 2 THEN 'WINSTON-SALEM' ELSE 'ELY' END, "
                    "mode = CASE rowid % 8 WHEN 0 THEN 'SSB' WHEN 1 THEN 'SSB/M' WHEN 2 THEN 'CW' WHEN 3 THEN 'RTTY' WHEN 4 THEN 'PSK31' "
                    "WHEN 5 THEN 'PSK63' WHEN 6 THEN 'PSK125' ELSE 'JT65' END, "
                    "band = CASE rowid % 11 WHEN 0 THEN '160' WHEN 1 THEN '80' WHEN 2 THEN '40' WHEN 3 THEN '30' WHEN 4 THEN '20' "
                    "WHEN 5 THEN '17' WHEN 6 THEN '15' WHEN 7 THEN '12' WHEN 8 THEN '10' WHEN 9 THEN '6' ELSE '2' END, "
                    "UTC = printf('%02d.%02d', rowid % 24, rowid % 60), RSTR = '599', RSTS = '579', "
                    "EQSL = CASE WHEN rowid % 3 = 0 THEN 'X' ELSE '' END, LOTW = CASE WHEN rowid % 4 = 0 THEN 'X' ELSE '' END, "
                    "QSL_FIXED = CASE WHEN rowid % 7 = 0 THEN 'S' ELSE 'N' END WHERE ") +
                    worked);
        // Every county whose w is not '*' gets a log row. Confirmed ones, marked 'C', get ric 'S'.
        run(db, QStringLiteral(
                    "INSERT INTO LOG (call, data, orai, mode, band, city, name, rstr, rsts, sigla, county, inv, ric, adds) "
                    "SELECT call, data, UTC, mode, band, city, 'MAXIMILIAN', RSTR, RSTS, sigla, county, 'S', "
                    "CASE w WHEN 'C' THEN 'S' ELSE 'N' END, 'S' FROM COUNTY WHERE w <> '*' ORDER BY sigla, county"));
        // Adds twelve extra QSOs in one county. i = 0 gives date 10/01/2019 at 10.45, and i = 11
        // gives 21/03/2019 at 11.45.
        for (int i = 0; i < 12; ++i)
            run(db, QStringLiteral("INSERT INTO LOG (call, data, orai, mode, band, city, name, rstr, rsts, sigla, county, inv, ric, adds) "
                                   "VALUES ('W1AW', '%1/0%2/2019', '1%3.45', 'PSK125', '160', 'HOUSTON', 'HIRAM', '599', '599', "
                                   "'TX', 'HARRIS', 'S', 'N', 'S')")
                        .arg(10 + i)
                        .arg(1 + i % 9)
                        .arg(i % 10));
        run(db, QStringLiteral("UPDATE AWARD SET number='Claimed', data='2024-03-09', call='WB2WXYZ', name='BARTHOLOMEW FEATHERSTONE' "
                               "WHERE award='USA-500'"));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Lets the window settle: shown, laid out, painted.
void settle(QWidget* w) {
    // The result of qWaitForWindowExposed is discarded; the 20 ms wait and the event processing
    // give layouts and paints their turn either way.
    if (!w->isVisible()) w->show();
    (void)QTest::qWaitForWindowExposed(w);
    QApplication::processEvents();
    QTest::qWait(20);
}

template <class T = QWidget>
T* child(QWidget* w, const char* name) {
    // A missing widget throws, so a renamed widget makes its state fail instead of being silently
    // skipped.
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) throw std::runtime_error(std::string("no widget ") + name);
    return c;
}

}  // namespace

struct Program::Parts {
    // Members are destroyed in reverse order, so the temporary folder goes last, after the windows
    // and the two replaced services.
    testsupport::TempProgramFolder folder;
    QuietMessages messages;
    KeptPreviews previews;
    // The program's own windows, made and wired as the program makes them.
    std::unique_ptr<app::ProgramWindows> windows;
    core::TDm* dm = nullptr;
    core::TForm1* form1 = nullptr;
    core::TForm6* form6 = nullptr;
    reports::TForm7* form7 = nullptr;
    logbook::TForm9* form9 = nullptr;
    logbook::TForm10* form10 = nullptr;
    logbook::TForm3* form3 = nullptr;
    logbook::TForm16* form16 = nullptr;
    adif::TForm17* form17 = nullptr;
    adif::TForm22* form22 = nullptr;
    online::TForm23* form23 = nullptr;
    adif::TForm25* form25 = nullptr;
    // Windows a state made for itself, deleted when the next state opens.
    std::vector<std::unique_ptr<QWidget>> made;
    // QPointer entries become null when a window is deleted elsewhere, and closeAll skips them.
    std::vector<QPointer<QWidget>> shown;

    // Records a window for closeAll to hide, without taking ownership.
    QWidget* keep(QWidget* w) {
        shown.emplace_back(w);
        return w;
    }
    template <class T>
    T* make(std::unique_ptr<T> w) {
        T* raw = w.get();
        made.push_back(std::move(w));
        return static_cast<T*>(keep(raw));
    }

    // Records and shows the logging window if needed, then calls closeMode before a state's own
    // steps.
    logbook::TForm3& logging() {
        keep(form3);
        if (!form3->isVisible()) settle(form3);
        form3->closeMode();
        return *form3;
    }
    Ui::TForm3& ui() { return *form3->form(); }
    void clickTab(logbook::TFrame5* frame, const char* tab) {
        // tabIndexOf turns the tab's name into the button index of the frame's tab group.
        frame->tabs()->button(logbook::tabIndexOf(QString::fromLatin1(tab)))->click();
        QApplication::processEvents();
    }
    // Types into a field as the user does (its handlers act only while it has the focus).
    void type(QLineEdit* edit, const QString& text) {
        // The field must be in the active window and have the focus before typing, or its handlers
        // do nothing. It is cleared first, so the typed text replaces what was there.
        QApplication::setActiveWindow(edit->window());
        (void)QTest::qWaitForWindowActive(edit->window());
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QApplication::processEvents();
    }
    reports::ReportChoice choice(const QString& code, const QString& caption) const {
        reports::ReportChoice c;
        c.stateCode = code;
        c.stateCaption = caption;
        // lotwValid is forced on, and station and score data are read from the county database
        // into the choice.
        c.lotwValid = true;
        reports::readStationAndScores(core::TDm::kCounty, c);
        return c;
    }
    // The report a command laid out, in its preview window.
    Shown preview(const std::function<void()>& command) {
        // Clearing first means an earlier state's report can never stand in for this one. A
        // command that lays out nothing throws.
        previews.kept.clear();
        command();
        if (previews.kept.empty()) throw std::runtime_error("no report was laid out");
        reports::LaidOutReport report = previews.kept.back();
        // The dialog is owned through make, so it is deleted by the next state. The report is
        // returned with it so both can be measured.
        auto* dialog = make(std::make_unique<reports::ReportPreviewDialog>(report, form3));
        settle(dialog);
        return {dialog, report};
    }
};

Program::Program() : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    // The display name is what checkWindowManagerTitle appends to each window manager title.
    QApplication::setApplicationName(QStringLiteral("Vozaza Rozazar"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vozaza Rozazar"));
    // Two font families are mapped to substitutes, so that texts are measured in fonts that are
    // installed.
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    online::OnlineConfig offline;
    // Every online site is pointed at a local address, and the internet test always fails, so no
    // state waits on the network.
    offline.updateServer = offline.secondSite = offline.countyLookupSite = QStringLiteral("http://127.0.0.1:9");
    online::setOnlineConfig(offline);
    core::TForm1::internetTest() = [] { return false; };

    // The database is filled before ProgramWindows is built, so the windows open with the sample
    // data.
    fillRealisticData(p.folder.installDeliveredDatabase());
    p.windows = std::make_unique<app::ProgramWindows>();
    app::ProgramWindows& w = *p.windows;
    p.dm = &w.dm;
    p.form1 = &w.form1;
    p.form6 = &w.form6;
    p.form7 = &w.form7;
    p.form9 = &w.form9;
    p.form10 = &w.form10;
    p.form3 = &w.form3;
    p.form16 = &w.form16;
    p.form17 = &w.form17;
    p.form22 = &w.form22;
    p.form23 = &w.form23;
    p.form25 = &w.form25;
    // The logging window's update check is replaced with a no-op. Then the scores are computed and
    // the data module's two queries are rerun so that they show them.
    logbook::TForm3::updateCheck() = [](logbook::TForm3&) {};
    logbook::updateScores(p.dm->database());
    p.dm->was.requery();
    p.dm->info.requery();
}

Program::~Program() {
    // Open windows are hidden and state-made ones deleted before the program's windows are
    // destroyed.
    closeAll();
    parts_->windows.reset();
}

void Program::closeAll() {
    Parts& p = *parts_;
    // Windows are hidden in reverse order of showing, so later windows, which may be children or
    // on top, go first.
    for (auto it = p.shown.rbegin(); it != p.shown.rend(); ++it)
        if (*it) (*it)->hide();
    p.shown.clear();
    // Deletes the windows states made themselves. The events processed after this let hides and
    // deletions take effect before the next state opens.
    p.made.clear();
    QApplication::processEvents();
}

Shown Program::show(const WindowState& state) {
    closeAll();
    // The state opens its window, and settle then makes sure it is shown, exposed and painted
    // before it is measured.
    Shown s = state.open(*this);
    settle(s.window);
    return s;
}

namespace {

using P = Program::Parts;

// Opens the logging window, runs the state's steps on it, and returns it with no report.
Shown loggingPanel(Program& program, const std::function<void(P&)>& open) {
    P& p = program.parts();
    p.logging();
    open(p);
    settle(p.form3);
    return {p.form3, std::nullopt};
}

// The import window with its file read: the ADIF file of a few QSOs in ADIF_IMPORT.
adif::TForm17& importWindow(P& p) {
    // Writes an ADIF file of 25 QSOs cycling over five counties. Each CNTY tag takes its length
    // from the string, so "TX,HARRIS" gives <CNTY:9>.
    const QString folder = p.folder.file(QStringLiteral("ADIF_IMPORT"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/WB2WXYZ_all_contacts_2024.adi");
    QFile f(file);
    // If the file cannot be written, the window is still shown with nothing to read.
    if (f.open(QIODevice::WriteOnly)) {
        QByteArray text = "ADIF export\n<ADIF_VER:5>3.1.0\n<EOH>\n";
        const char* counties[] = {"TX,HARRIS", "AK,FIRST SOUTHEASTERN", "LA,ST. JOHN THE BAPTIST", "MN,LAKE OF THE WOODS", "NC,WAKE"};
        for (int i = 0; i < 25; ++i) {
            const QByteArray cnty(counties[i % 5]);
            text += "<CALL:7>KC" + QByteArray::number(i % 10) + "ABCD <QSO_DATE:8>2024011" + QByteArray::number(i % 10) +
                    " <TIME_ON:4>1432 <BAND:4>160M <MODE:6>PSK125 <RST_RCVD:3>599 <RST_SENT:3>579 <DXCC:3>291 <CNTY:" +
                    QByteArray::number(cnty.size()) + ">" + cnty + " <QSL_RCVD:1>Y <EQSL_QSL_RCVD:1>Y <LOTW_QSL_RCVD:1>Y <EOR>\n";
        }
        f.write(text);
    }
    f.close();
    adif::TForm17& w = *p.form17;
    p.keep(&w);
    // The file chooser is replaced so that the window reads the written file without a dialog.
    w.chooseAdifFile = [file](QWidget*, const QString&) { return file; };
    settle(&w);
    return w;
}

// The button is looked up by object name, throwing if missing, and the click's events are handled
// before the next step.
void click(QWidget* w, const char* name) {
    child<QAbstractButton>(w, name)->click();
    QApplication::processEvents();
}

}  // namespace

const std::vector<WindowState>& windowStates() {
    // Built once on first call. Each name is also the picture's file name in render-windows.
    static const std::vector<WindowState> states = {
        {"start-window", [](Program& program) { return Shown{program.parts().keep(program.parts().form1), {}}; }},
        {"user-information", [](Program& program) { return Shown{program.parts().keep(program.parts().form6), {}}; }},
        {"logging-start-panel", [](Program& program) { return loggingPanel(program, [](P&) {}); }},
        {"logging-entry-all-states",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->Claimcounty1Click();
                 p.clickTab(p.form3->Frame51, "states");
             });
         }},
        {"logging-entry-texas-county",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->Claimcounty1Click();
                 p.clickTab(p.form3->Frame51, "TX");
                 p.type(p.ui().Edicty, QStringLiteral("HARRIS"));
                 p.type(p.ui().Edicall, QStringLiteral("W1AW"));
             });
         }},
        {"logging-entry-texas-list",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->Claimcounty1Click();
                 p.clickTab(p.form3->Frame51, "TX");
                 p.type(p.ui().Edicty, QStringLiteral("H"));
             });
         }},
        {"logging-entry-alaska",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->Claimcounty1Click();
                 p.clickTab(p.form3->Frame51, "AK");
                 p.type(p.ui().Edicty, QStringLiteral("FIRST"));
             });
         }},
        {"logging-modify-panel",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->WorkedtoAccredited1Click();
                 p.clickTab(p.form3->Frame52, "TX");
                 p.type(p.ui().Edicty1, QStringLiteral("HARRIS"));
             });
         }},
        {"logging-print-log-sheet",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->Reports1Click();
                 click(p.form3, "Rlog");
             });
         }},
        {"logging-print-maps",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->Reports1Click();
                 click(p.form3, "RMAP");
             });
         }},
        {"logging-print-county-list",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->Reports1Click();
                 click(p.form3, "Rupd");
                 p.clickTab(p.form3->Frame52, "NC");
             });
         }},
        {"logging-print-mrc",
         [](Program& program) {
             return loggingPanel(program, [](P& p) {
                 p.form3->Reports1Click();
                 click(p.form3, "Rrmc");
             });
         }},
        {"logging-scores-panel",
         [](Program& program) { return loggingPanel(program, [](P& p) { p.form3->ViewUpdates1Click(p.ui().ViewUpdates1); }); }},
        {"logging-scores-updated",
         [](Program& program) { return loggingPanel(program, [](P& p) { p.form3->ViewUpdates1Click(p.ui().UpdateScore1); }); }},
        {"logging-awards-panel", [](Program& program) { return loggingPanel(program, [](P& p) { p.form3->ClaimAwards1Click(); }); }},
        {"state-map-texas",
         [](Program& program) {
             P& p = program.parts();
             p.logging().Claimcounty1Click();
             p.clickTab(p.form3->Frame51, "TX");
             p.dm->Qcty.locate(QStringLiteral("county"), {QStringLiteral("HARRIS")});
             p.form7->showFromLoggingWindow();
             p.form7->SpeedButton3Click();  // coloured, with the chosen county's label
             return Shown{p.keep(p.form7), {}};
         }},
        {"state-map-alabama",
         [](Program& program) {
             P& p = program.parts();
             p.logging().Claimcounty1Click();
             p.clickTab(p.form3->Frame51, "AL");
             p.form7->showFromLoggingWindow();
             return Shown{p.keep(p.form7), {}};
         }},
        {"previous-qsos",
         [](Program& program) {
             P& p = program.parts();
             p.logging().Claimcounty1Click();
             p.clickTab(p.form3->Frame51, "TX");
             p.dm->Qcty.locate(QStringLiteral("county"), {QStringLiteral("HARRIS")});
             logbook::TForm9::queryPreviousQsos(QStringLiteral("HARRIS"), QStringLiteral("TX"));
             return Shown{p.keep(p.form9), {}};
         }},
        {"about", [](Program& program) { return Shown{program.parts().keep(program.parts().form10), {}}; }},
        {"whats-new",
         [](Program& program) {
             P& p = program.parts();
             auto* w = p.make(std::make_unique<logbook::TForm8>(p.form3));
             skin::UseProgramLook(new skin::ToxForm(w));  // as the menu command shows it
             return Shown{w, {}};
         }},
        {"independent-cities",
         [](Program& program) {
             P& p = program.parts();
             p.logging();
             p.form16->showOnTop();
             return Shown{p.keep(p.form16), {}};
         }},
        {"import-steps",
         [](Program& program) {
             P& p = program.parts();
             adif::TForm17& w = importWindow(p);
             click(&w, "Button1");
             return Shown{&w, {}};
         }},
        {"import-automatic",
         [](Program& program) {
             P& p = program.parts();
             adif::TForm17& w = importWindow(p);
             click(&w, "Button1");
             click(&w, "FilterYet");
             click(&w, "AutoImp");
             // Every status panel as an import of 2,006 records leaves it.
             w.showProgress({2010, 2010, 1614, 1614});
             return Shown{&w, {}};
         }},
        {"import-selective",
         [](Program& program) {
             P& p = program.parts();
             adif::TForm17& w = importWindow(p);
             click(&w, "Button1");
             click(&w, "FilterYet");
             click(&w, "SelectImp");
             click(&w, "Button3");
             return Shown{&w, {}};
         }},
        {"extract",
         [](Program& program) {
             P& p = program.parts();
             importWindow(p);
             p.form22->setFile(p.form17, QStringLiteral("WB2WXYZ_all_contacts_2024.adi"),
                               p.folder.file(QStringLiteral("ADIF_IMPORT")));
             return Shown{p.keep(p.form22), {}};
         }},
        {"zip-search", [](Program& program) { return Shown{program.parts().keep(program.parts().form23), {}}; }},
        {"update-download",
         [](Program& program) {
             P& p = program.parts();
             auto* w = p.make(std::make_unique<online::TForm24>(logbook::kProgramVersion, p.form3));
             // 3600000 ms is one hour.
             w->setWaitStepMs(3600000);
             return Shown{w, {}};
         }},
        {"alaska-list",
         [](Program& program) {
             P& p = program.parts();
             p.logging();
             p.form25->showBesideLoggingWindow();
             return Shown{p.keep(p.form25), {}};
         }},
        {"mrc-card-window",
         [](Program& program) {
             P& p = program.parts();
             reports::MrcChoice choice{QStringLiteral("K"), QStringLiteral("TX"), {}, {}};
             reports::readMrcStation(core::TDm::kCounty, choice);
             auto* w = p.make(std::make_unique<reports::TForm21>(choice, core::TDm::kCounty, p.form3));
             return Shown{w, {}};
         }},
        {"message-box",
         [](Program& program) {
             P& p = program.parts();
             auto* box = p.make(std::make_unique<QMessageBox>(p.form3));
             // The box gets an information message with a single OK button that is also the
             // default.
             core::fillMessageBox(*box, {QStringLiteral("End of counties reached!"), core::mtInformation, {core::mbOK}, core::mbOK, 0, p.form3});
             return Shown{box, {}};
         }},
        {"preview-county-list",
         [](Program& program) {
             P& p = program.parts();
             return p.preview([&p] { reports::previewCountyList(p.choice(QStringLiteral("AK"), QStringLiteral("Alaska")), core::TDm::kCounty, p.form3, {}); });
         }},
        {"preview-log-sheet",
         [](Program& program) {
             P& p = program.parts();
             return p.preview([&p] { reports::previewLogSheet(p.choice(QStringLiteral("TX"), QStringLiteral("Texas")), core::TDm::kCounty, p.form3, {}); });
         }},
        {"preview-log-sheet-all-states",
         [](Program& program) {
             P& p = program.parts();
             // An empty state code with the AllStates caption asks for the log sheet of every
             // state.
             return p.preview([&p] { reports::previewLogSheet(p.choice({}, QStringLiteral("AllStates")), core::TDm::kCounty, p.form3, {}); });
         }},
        {"preview-map-sheet",
         [](Program& program) {
             P& p = program.parts();
             return p.preview([&p] { reports::previewMapSheet(p.choice(QStringLiteral("TX"), QStringLiteral("Texas")), core::TDm::kCounty, p.form3, {}); });
         }},
        {"preview-application-form",
         [](Program& program) {
             P& p = program.parts();
             return p.preview([&p] { reports::previewApplicationForm({QStringLiteral("USA-500"), {}}, core::TDm::kCounty, p.form3); });
         }},
        {"preview-mrc-cards",
         [](Program& program) {
             P& p = program.parts();
             reports::MrcChoice choice{QStringLiteral("K"), QStringLiteral("TX"), {}, {}};
             reports::readMrcStation(core::TDm::kCounty, choice);
             return p.preview([&p, choice] { reports::previewMrcCards(reports::MrcPosition::HorizontalLeft, choice, core::TDm::kCounty, p.form3, {}); });
         }},
    };
    return states;
}

}  // namespace fit
