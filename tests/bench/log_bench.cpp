// What a user waits for on a long log: a keystroke in the call and county fields, Save
// of a QSO, a modify action, the score update, the data sets' work at the end of an
// import, the start-up to the start window (time and memory, in a process of its
// own), and the windows that show log rows: previous QSOs (with Search Call and End),
// the import window's log grid (also while an import writes) and the MRC call search. Each runs over generated logs of 10,000, 100,000 and 1,000,000 QSOs, built once
// per run from the delivered database.
#include "adif/import_window.h"
#include "widgets/message_dialog.h"
#include "app/program_windows.h"
#include "countydb/data_module.h"
#include "connection/database.h"
#include "widgets/grid_columns.h"
#include "files/program_folder.h"
#include "countydb/schema.h"
#include "startwindows/start_window.h"
#include "countydb/startup.h"
#include "connection/table_tally.h"
#include "logbook/logging_window.h"
#include "logbook/previous_qsos_window.h"
#include "logbook/state_tabs.h"
#include "support/scripted_messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStackedWidget>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>
#include <sqlite3.h>


namespace {

// The call logged once, in the middle of the log, in NY ESSEX; that county's row holds it.
const QString kOnceCall = QStringLiteral("W1ONCE");

// Peak and resident memory of this process, in MB, from /proc.
std::pair<double, double> memoryMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    double peak = 0, resident = 0;
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            const auto kb = [&line] { return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; };
            if (line.startsWith("VmHWM:")) peak = kb();
            if (line.startsWith("VmRSS:")) resident = kb();
        }
    }
    return {peak, resident};
}

// A deterministic stream of numbers for the generated QSOs.
class Numbers {
public:
    quint32 next(quint32 below) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<quint32>(state_ >> 33) % below;
    }

private:
    quint64 state_ = 0x2545F4914F6CDD1DULL;
};

// The delivered database with a log of n QSOs: calls worked about eight times each,
// counties of every state, dates over 24 years, the usual modes, bands and reports.
// Built with the log's indexes dropped, then indexed as a whole.
void generateLog(const QString& path, int n) {
    QFile::copy(QStringLiteral(VR_DELIVERED_DB), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection = QStringLiteral("bench-generate");
    {
        QSqlDatabase db = core::openDatabaseFile(path, connection);
        std::vector<std::pair<QString, QString>> counties;
        {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT sigla, county FROM county ORDER BY rowid"));
            while (q.next()) counties.emplace_back(q.value(0).toString(), q.value(1).toString());
        }
        static const char* prefixes[] = {"K", "W", "N", "AA", "KB", "WB", "KD", "AC", "KC", "WA"};
        static const char* modes[] = {"SSB", "CW", "SSB", "PSK31", "RTTY", "SSB", "CW", "JT65"};
        static const char* bands[] = {"20", "40", "20", "17", "15", "80", "30", "10", "12", "160"};
        static const char* names[] = {"JOHN", "MARY", "BOB", "JIM", "ED", "SUE", "BILL", "TOM", "ANN", "RAY"};
        static const char* cities[] = {"SPRINGFIELD", "FRANKLIN", "CLINTON", "GREENVILLE", "SALEM", "MADISON"};
        const auto callOf = [](quint32 j) {
            QString letters;
            for (quint32 v = j / 100 + 26 * 26; v > 0; v /= 26) letters.prepend(QChar('A' + v % 26));
            return QString::fromLatin1(prefixes[j % 10]) + QString::number(j / 10 % 10) + letters;
        };
        Numbers r;
        const quint32 calls = std::max(1, n / 8);
        core::Transaction t(db);
        for (const QString& s : {"log_call", "log_call_data_county", "log_sigla_county", "log_sigla_county_call", "log_county_call"})
            core::execSql(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(s));
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO LOG (call, data, orai, mode, band, city, name, rstr, rsts, sigla, county,"
                                      " inv, ric, adds) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S')"));
        for (int i = 0; i < n; ++i) {
            const bool once = i == n / 2;
            const auto& c = once ? std::pair<QString, QString>(QStringLiteral("NY"), QStringLiteral("ESSEX"))
                                 : counties[r.next(static_cast<quint32>(counties.size()))];
            const QString mode = QString::fromLatin1(modes[r.next(8)]);
            const QString rst = mode.startsWith(QLatin1String("SS")) ? QStringLiteral("59") : QStringLiteral("599");
            insert.addBindValue(once ? kOnceCall : callOf(r.next(calls)));
            insert.addBindValue(QStringLiteral("%1/%2/%3")
                                    .arg(r.next(28) + 1, 2, 10, QLatin1Char('0'))
                                    .arg(r.next(12) + 1, 2, 10, QLatin1Char('0'))
                                    .arg(2000 + r.next(24)));
            insert.addBindValue(QStringLiteral("%1.%2").arg(r.next(24), 2, 10, QLatin1Char('0')).arg(r.next(60), 2, 10, QLatin1Char('0')));
            insert.addBindValue(mode);
            insert.addBindValue(QString::fromLatin1(bands[r.next(10)]));
            insert.addBindValue(QString::fromLatin1(cities[r.next(6)]));
            insert.addBindValue(once ? QStringLiteral("ONLY") : QString::fromLatin1(names[r.next(10)]));
            insert.addBindValue(rst);
            insert.addBindValue(rst);
            insert.addBindValue(c.first);
            insert.addBindValue(c.second);
            insert.addBindValue(r.next(3) ? QStringLiteral("N") : QStringLiteral("S"));
            insert.addBindValue(r.next(4) ? QStringLiteral("N") : QStringLiteral("S"));
            if (!insert.exec()) throw std::runtime_error("cannot generate the log");
        }
        insert.finish();
        for (const QString& s : core::logIndexStatements()) core::execSql(db, s);
        // NY ESSEX is worked with the QSO of the call logged once.
        core::execSql(db,
                      QStringLiteral("UPDATE county SET w='W', call=l.call, data=l.data, utc=l.orai, mode=l.mode, band=l.band,"
                                     " city=l.city, rstr=l.rstr, rsts=l.rsts FROM (SELECT * FROM log WHERE call=?) AS l"
                                     " WHERE county.sigla='NY' AND county.county='ESSEX'"),
                      {kOnceCall});
        t.commit();
        core::execSql(db, QStringLiteral("ANALYZE"));
    }
    core::closeDatabase(connection);
}

// One generated log per size, in a folder that lives for the run.
const QString& templateFor(int qsos) {
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    auto it = made.find(qsos);
    if (it == made.end()) {
        const QString path = dir.filePath(QStringLiteral("log%1.db").arg(qsos));
        QElapsedTimer t;
        t.start();
        generateLog(path, qsos);
        std::fprintf(stderr, "generated a log of %d QSOs in %.1f s\n", qsos, t.elapsed() / 1000.0);
        it = made.emplace(qsos, path).first;
    }
    return it->second;
}

// Ends the session of the paced benchmarks below: one data module at a time.
void endProgramSession();

// The program started on a copy of a generated log, its logging window shown and active.
class Session {
public:
    explicit Session(int qsos) : qsos(qsos) {
        endProgramSession();
        QFile::copy(templateFor(qsos), folder.filePath(QStringLiteral("county.db")));
        QFile::setPermissions(folder.filePath(QStringLiteral("county.db")), QFile::ReadOwner | QFile::WriteOwner);
        core::setProgramFolder(folder.path());
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
        form = std::make_unique<logbook::TForm3>();
        form->show();
        if (!QTest::qWaitForWindowActive(form.get())) throw std::runtime_error("the logging window is not active");
        // The log's counts per state and county are read in the background once the program
        // runs: a user's first action finds them read.
        const std::shared_ptr<core::TableTally> tally = core::TableTally::of(dm->database(), QStringLiteral("LOG"));
        for (int i = 0; i < 1000 && tally && !tally->held(); ++i) QTest::qWait(5);
        if (!tally || !tally->held()) throw std::runtime_error("the log's counts were not read");
    }
    ~Session() {
        form.reset();
        dm.reset();
        core::setProgramFolder(QString());
    }
    QLineEdit* edit(const char* name) { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Clicks a state tab of the entry panel's tabs, or of another panel's (Frame52: the
    // modify panel's).
    void chooseState(const char* code, const char* frame = "Frame51") {
        form->findChild<QWidget*>(QString::fromLatin1(frame))->findChild<QToolButton*>(QStringLiteral("tab_") + code)->click();
    }
    // Types into the county field a key at a time until the county completes.
    void chooseCounty(const QString& text) {
        QLineEdit* e = edit("Edicty");
        e->clear();
        e->setFocus();
        for (const QChar c : text) {
            QTest::keyClicks(e, QString(c));
            if (dm->Qcty.recordCount() == 1) break;
        }
    }
    void settle() { QCoreApplication::processEvents(); }

    const int qsos;
    QTemporaryDir folder;
    std::unique_ptr<core::TDm> dm;
    std::unique_ptr<logbook::TForm3> form;
};

std::unique_ptr<Session> current;

Session& session(int qsos) {
    if (!current || current->qsos != qsos) {
        current.reset();
        current = std::make_unique<Session>(qsos);
    }
    return *current;
}

void reportLogRows(benchmark::State& state, Session& s) {
    state.counters["log_rows_held"] = s.dm->log.rowsInMemory() + s.dm->Qlog.rowsInMemory();
}

// The call field: the last key of a call logged once (the fields are filled from its QSO
// and the grid lists it), and the key that takes it back out of the log.
void callKeystroke(benchmark::State& state, bool known) {
    Session& s = session(static_cast<int>(state.range(0)));
    s.form->Claimcounty1Click();
    s.chooseState("NY");
    s.chooseCounty(QStringLiteral("ESSE"));
    QLineEdit* call = s.edit("Edicall");
    call->setFocus();
    QTest::keyClicks(call, kOnceCall.chopped(1));
    for (auto _ : state) {
        if (!known) {
            state.PauseTiming();
            QTest::keyClick(call, kOnceCall.back().toLatin1());
            s.settle();
            state.ResumeTiming();
            QTest::keyClick(call, Qt::Key_Backspace);
            s.settle();
        } else {
            QTest::keyClick(call, kOnceCall.back().toLatin1());
            s.settle();
            state.PauseTiming();
            if (s.edit("Ediname")->text() != QLatin1String("ONLY")) state.SkipWithError("the call was not found");
            QTest::keyClick(call, Qt::Key_Backspace);
            s.settle();
            state.ResumeTiming();
        }
    }
    reportLogRows(state, s);
}

void BM_CallKeystrokeKnownCall(benchmark::State& state) { callKeystroke(state, true); }
void BM_CallKeystrokeUnknownCall(benchmark::State& state) { callKeystroke(state, false); }

// The county field: a letter that many counties of the state hold.
void BM_CountyKeystroke(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    s.form->Claimcounty1Click();
    s.chooseState("NY");
    QLineEdit* county = s.edit("Edicty");
    county->setFocus();
    county->clear();
    for (auto _ : state) {
        QTest::keyClick(county, 'A');
        s.settle();
        state.PauseTiming();
        QTest::keyClick(county, Qt::Key_Backspace);
        s.settle();
        state.ResumeTiming();
    }
    reportLogRows(state, s);
}

// Save of a new QSO in a worked county: both questions answered Yes.
void BM_SaveQso(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    s.form->Claimcounty1Click();
    s.chooseState("NY");
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.chooseCounty(QStringLiteral("ALBA"));
        QLineEdit* call = s.edit("Edicall");
        call->setFocus();
        QTest::keyClicks(call, QStringLiteral("N9S%1").arg(++n));
        s.edit("EDutc")->setText(QStringLiteral("12.34"));
        const bool worked = s.dm->Qcty.text(QStringLiteral("w")) != QLatin1String("*");
        testsupport::ScriptedMessages answers;
        answers.answer(core::mrYes);
        if (worked) answers.answer(core::mrYes);
        s.settle();
        state.ResumeTiming();
        s.form->SpeedsaveClick();
        s.settle();
        state.PauseTiming();
        if (answers.pendingAnswers() != 0 || !s.edit("Edicall")->text().isEmpty()) state.SkipWithError("the QSO was not saved");
        state.ResumeTiming();
    }
    reportLogRows(state, s);
}

// A modify action: Pass to Confirmed and Pass to Worked in turn, on a county whose QSO
// is in the log.
void BM_ModifyAction(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    s.form->WorkedtoAccredited1Click();
    s.chooseState("NY", "Frame52");
    s.edit("Edicty1")->clear();  // a repetition finds the text of the last one there
    s.edit("Edicty1")->setText(QStringLiteral("ESSEX"));
    if (!s.form->LogRowFound) state.SkipWithError("the county's QSO is not in the log");
    for (auto _ : state) {
        s.form->SpeedconfClick();
        s.settle();
    }
    reportLogRows(state, s);
    // The panel is left as the user leaves it; the next repetition opens it afresh.
    s.form->closeMode();
    s.settle();
}

// The score update of the scores panel.
void BM_ScoreUpdate(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!s.form->UpdateScore()) state.SkipWithError("the update failed");
        s.settle();
    }
    reportLogRows(state, s);
}

// The data sets read again at the end of an import, with the import window's log grid
// showing the log.
void BM_EndOfImport(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    QTableView grid;
    grid.resize(600, 400);
    core::showInGrid(&grid, &s.dm->log, {{"CALL", "Call", 97}, {"DATA", "Date"}, {"MODE", "Mode"}, {"BAND", "Mhz."}});
    grid.show();
    QTest::qWaitForWindowExposed(&grid);
    core::TDm& dm = *s.dm;
    for (auto _ : state) {
        dm.cty.setFilter(QString());
        dm.log.setFilter(QString());
        dm.cty.requery();
        dm.log.requery();
        if (dm.Qcty.isActive()) dm.Qcty.requery();
        if (dm.Qlog.isActive()) dm.Qlog.requery();
        grid.repaint();
        s.settle();
    }
    reportLogRows(state, s);
    core::clearGrid(&grid);
}

// ---- The windows that show log rows ----

// The previous-QSOs window for a county text typed on a tab (or none): from the command
// until the window is painted with its grid, its scroll bar covering the whole list (the
// list counted from the log's counts per state and county).
void previousQsos(benchmark::State& state, const char* tab, const char* typed) {
    Session& s = session(static_cast<int>(state.range(0)));
    logbook::TForm9 window;
    s.form->setPreviousQsosWindow(&window);
    s.form->Claimcounty1Click();
    s.chooseState(tab);
    QLineEdit* county = s.edit("Edicty");
    county->clear();
    county->setFocus();
    QTest::keyClicks(county, QString::fromLatin1(typed));
    if (county->text() != QLatin1String(typed)) state.SkipWithError("the county field does not hold the typed text");
    QAction* command = s.form->findChild<QAction*>(QStringLiteral("PreviousQSO1"));
    auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    int rows = 0;
    int known = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        double shown = 0;
        QTimer::singleShot(0, &window, [&] {
            QTest::qWaitForWindowExposed(&window);
            QCoreApplication::processEvents();
            shown = t.nsecsElapsed() / 1e9;
            known = grid->model() ? grid->model()->rowCount() : 0;
            rows = grid->model() ? s.dm->Qlog.recordCount() : 0;
            window.close();
        });
        t.start();
        command->trigger();
        state.SetIterationTime(shown);
    }
    if (rows == 0) state.SkipWithError("the window listed no QSO");
    if (known != rows) state.SkipWithError("the grid did not know of every row when shown");
    state.counters["rows_listed"] = rows;
    reportLogRows(state, s);
    s.form->setPreviousQsosWindow(nullptr);
}

void BM_PreviousQsosAllStatesST(benchmark::State& state) { previousQsos(state, "states", "ST"); }
void BM_PreviousQsosTexasA(benchmark::State& state) { previousQsos(state, "TX", "A"); }
// Nothing typed: the QSOs of the current county of the Texas tab, matched exactly.
void BM_PreviousQsosTexasCurrentCounty(benchmark::State& state) { previousQsos(state, "TX", ""); }

// The previous-QSOs window opened on the list of every state's counties holding the
// typed text; work runs once it is shown.
void withPreviousQsos(Session& s, const char* typed, const std::function<void(logbook::TForm9&)>& work) {
    logbook::TForm9 window;
    s.form->setPreviousQsosWindow(&window);
    s.form->Claimcounty1Click();
    s.chooseState("states");
    QLineEdit* county = s.edit("Edicty");
    county->clear();
    county->setFocus();
    QTest::keyClicks(county, QString::fromLatin1(typed));
    QTimer::singleShot(0, &window, [&] {
        QTest::qWaitForWindowExposed(&window);
        s.settle();
        work(window);
        window.close();
    });
    s.form->findChild<QAction*>(QStringLiteral("PreviousQSO1"))->trigger();
    s.form->setPreviousQsosWindow(nullptr);
}

// A letter typed into the previous-QSOs window's Search Call, on the "ST" list of every
// state, that no listed call begins with: the search passes over the whole list.
void BM_PreviousQsosSearchMissingCall(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    withPreviousQsos(s, "ST", [&](logbook::TForm9& window) {
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QTest::keyClicks(search, kOnceCall.chopped(2));
        s.settle();
        for (auto _ : state) {
            QTest::keyClick(search, kOnceCall.at(kOnceCall.size() - 2).toLatin1());
            s.settle();
            state.PauseTiming();
            QTest::keyClick(search, Qt::Key_Backspace);
            s.settle();
            state.ResumeTiming();
        }
        reportLogRows(state, s);
    });
}

// Search Call on the list of every state's counties holding the typed text: the last key
// of a call logged once, in the last 1% of the list. First: the first key after the list
// was read again (the list is counted county by county then).
void searchCallNearTheEnd(benchmark::State& state, const char* typed, bool first = false) {
    Session& s = session(static_cast<int>(state.range(0)));
    const QSqlDatabase db = s.dm->database();
    const QString like = QStringLiteral("%") + QString::fromLatin1(typed) + QStringLiteral("%");
    const int listed = core::queryValue(db, QStringLiteral("SELECT count(*) FROM log WHERE county LIKE ?"), {like}).toInt();
    const QVariant county = core::queryValue(
        db, QStringLiteral("SELECT county FROM log WHERE county LIKE ? ORDER BY county, call LIMIT 1 OFFSET ?"), {like, listed - listed / 200 - 1});
    const QString call = QStringLiteral("W0LAST");
    core::execSql(db, QStringLiteral("INSERT INTO log (call, county, sigla, data) VALUES (?, ?, 'NY', '01/01/2020')"), {call, county});
    int place = -1;
    withPreviousQsos(s, typed, [&](logbook::TForm9& window) {
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QTest::keyClicks(search, call.chopped(1));
        s.settle();
        for (auto _ : state) {
            QTest::keyClick(search, call.back().toLatin1());
            s.settle();
            state.PauseTiming();
            place = s.dm->Qlog.recNo();
            if (s.dm->Qlog.text(QStringLiteral("call")) != call) state.SkipWithError("the call was not found");
            QTest::keyClick(search, Qt::Key_Backspace);
            s.settle();
            if (first) s.dm->Qlog.requery();
            s.settle();
            state.ResumeTiming();
        }
    });
    core::execSql(db, QStringLiteral("DELETE FROM log WHERE call = ?"), {call});
    s.settle();
    if (place < listed * 99 / 100) state.SkipWithError("the call is not in the last 1% of the list");
    state.counters["rows_listed"] = listed + 1;
    state.counters["place"] = place;
    reportLogRows(state, s);
}

void BM_PreviousQsosSearchCallNearTheEndST(benchmark::State& state) { searchCallNearTheEnd(state, "ST"); }
void BM_PreviousQsosSearchCallNearTheEndA(benchmark::State& state) { searchCallNearTheEnd(state, "A"); }
void BM_PreviousQsosFirstSearchCallNearTheEndST(benchmark::State& state) { searchCallNearTheEnd(state, "ST", true); }
void BM_PreviousQsosFirstSearchCallNearTheEndA(benchmark::State& state) { searchCallNearTheEnd(state, "A", true); }

// Ctrl+End in the previous-QSOs grid on the "ST" list of every state: the last row, at
// once.
void BM_PreviousQsosEndST(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    withPreviousQsos(s, "ST", [&](logbook::TForm9& window) {
        auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        for (auto _ : state) {
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            s.settle();
            state.PauseTiming();
            const int rows = s.dm->Qlog.recordCount();
            if (grid->currentIndex().row() != rows - 1 || s.dm->Qlog.recNo() != rows - 1) state.SkipWithError("the last row is not current");
            state.counters["rows_listed"] = rows;
            s.dm->Qlog.requery();  // on the first row again
            s.settle();
            state.ResumeTiming();
        }
    });
    reportLogRows(state, s);
}

// Delete QSO in the previous-QSOs window on the "ST" list of every state, on a row near the
// end of the list: the row deleted by its rowid and the list read again at its place.
void BM_PreviousQsosDeleteQso(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    const QSqlDatabase db = s.dm->database();
    withPreviousQsos(s, "ST", [&](logbook::TForm9&) {
        core::DataSet& list = s.dm->Qlog;
        for (auto _ : state) {
            state.PauseTiming();
            core::execSql(db, QStringLiteral("INSERT INTO log (call, county, sigla, data) VALUES ('W0GONE', 'YELLOWSTONE', 'MT', '01/01/2020')"));
            s.settle();
            if (!list.locate(QStringLiteral("call"), {QStringLiteral("W0GONE")})) state.SkipWithError("the QSO is not listed");
            s.settle();
            state.ResumeTiming();
            list.remove();
            s.settle();
        }
        state.counters["rows_listed"] = list.recordCount();
        reportLogRows(state, s);
    });
}

// Another program's write to a QSO of the "ST" list of every state, seen by the
// previous-QSOs window when a window of the program becomes active: the log's counts per
// state and county read again (once: the list waits for them) and the list read again at
// its place. `tally_passes`: the passes over the log made to read the counts, per write.
void BM_PreviousQsosAnotherProgramsWrite(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    const QString other = QStringLiteral("another_program");
    core::openDatabaseFile(s.folder.filePath(QStringLiteral("county.db")), other);
    withPreviousQsos(s, "ST", [&](logbook::TForm9& window) {
        core::DataSet& list = s.dm->Qlog;
        list.last();
        s.settle();
        const int rows = list.recordCount();
        int turn = 0;
        const std::shared_ptr<core::TableTally> tally = core::TableTally::of(s.dm->database(), QStringLiteral("LOG"));
        const int passes = tally ? tally->passes() : 0;
        for (auto _ : state) {
            state.PauseTiming();
            core::execSql(QSqlDatabase::database(other, false),
                          QStringLiteral("UPDATE log SET call = ? WHERE rowid = (SELECT max(rowid) FROM log WHERE county = 'YELLOWSTONE')"),
                          {QStringLiteral("W%1OTHER").arg(++turn)});
            s.settle();  // the turn after which other connections are asked again
            state.ResumeTiming();
            core::TableChanges::checkAllConnections();
            s.settle();
            window.repaint();
        }
        if (list.recordCount() != rows) state.SkipWithError("the list changed its length");
        if (tally) state.counters["tally_passes"] = static_cast<double>(tally->passes() - passes) / static_cast<double>(state.iterations());
        state.counters["rows_listed"] = rows;
        reportLogRows(state, s);
    });
    core::closeDatabase(other);
}

// The log's counts per state and county read again, as after a rollback or another
// program's write to the log (there a list that needs them waits for them), and at the
// start of a session (there on a thread of its own).
void BM_LogTallyReadAgain(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    const QSqlDatabase db = s.dm->database();
    const std::shared_ptr<core::TableTally> tally = core::TableTally::of(db, QStringLiteral("LOG"));
    if (!tally) state.SkipWithError("the log is not tallied");
    for (auto _ : state) {
        state.PauseTiming();
        core::TableChanges::rolledBackTo(db);
        state.ResumeTiming();
        tally->ready();
    }
    state.counters["values"] = static_cast<double>(tally ? tally->rows()->size() : 0);
    reportLogRows(state, s);
}

// The floor of reading those counts: SQLite's own count of the log's QSOs grouped by state
// and county, one pass over the index that holds them.
void BM_LogGroupByStateAndCounty(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    const QSqlDatabase db = s.dm->database();
    int groups = 0;
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT sigla, county, count(*) FROM log GROUP BY sigla, county"));
        groups = 0;
        while (q.next()) ++groups;
    }
    state.counters["values"] = groups;
}

std::unique_ptr<adif::TForm17> importWindow() {
    return std::make_unique<adif::TForm17>(
        adif::LoggingWindowAccess{.lotwValid = [] { return false; }, .updateScore = [] {}, .hideScorePanel = [] {}});
}

// Shows the import window on the page of its log grid, as an automatic import does.
void showLogPage(adif::TForm17& window) {
    window.show();
    QTest::qWaitForWindowExposed(&window);
    window.findChild<QStackedWidget*>(QStringLiteral("Panels"))->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("PanAuto")));
}

// The import window opened, its log grid bound to the log and painted.
void BM_ImportWindowShown(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<adif::TForm17> window = importWindow();
        state.ResumeTiming();
        showLogPage(*window);
        s.settle();
        state.PauseTiming();
        const auto* grid = window->findChild<QTableView*>(QStringLiteral("dblog"));
        if (!grid->isVisible() || !grid->model() || grid->model()->rowCount() != s.qsos)
            state.SkipWithError("the log grid does not show the log");
        window.reset();
        s.settle();
        state.ResumeTiming();
    }
    reportLogRows(state, s);
}

// The import window's log grid scrolled from its first row to its last, whose rows are
// not in memory.
void BM_ImportLogGridToTheEnd(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    std::unique_ptr<adif::TForm17> window = importWindow();
    showLogPage(*window);
    s.settle();
    auto* grid = window->findChild<QTableView*>(QStringLiteral("dblog"));
    for (auto _ : state) {
        grid->scrollToBottom();
        s.settle();
        state.PauseTiming();
        if (grid->rowAt(grid->viewport()->height() - 2) != s.qsos - 1) state.SkipWithError("the last QSO is not shown");
        s.dm->log.requery();  // nothing of the end stays in memory
        grid->scrollToTop();
        s.settle();
        state.ResumeTiming();
    }
    reportLogRows(state, s);
}

// The import window's log grid while an import writes: the grid follows a batch of
// QSOs written (as at a progress step) and is scrolled to its end.
void BM_ImportLogGridToTheEndDuringAnImport(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    std::unique_ptr<adif::TForm17> window = importWindow();
    showLogPage(*window);
    s.settle();
    auto* grid = window->findChild<QTableView*>(QStringLiteral("dblog"));
    const QSqlDatabase db = s.dm->database();
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            core::Transaction t(db);
            for (int i = 0; i < 200; ++i)
                core::execSql(db, QStringLiteral("INSERT INTO log (call, county, sigla, data) VALUES ('W0IMP', 'ESSEX', 'NY', '01/01/2020')"));
            t.commit();
        }
        written += 200;
        state.ResumeTiming();
        s.settle();
        grid->scrollToBottom();
        s.settle();
        state.PauseTiming();
        if (grid->model()->rowCount() != s.qsos + written || grid->rowAt(grid->viewport()->height() - 2) != s.qsos + written - 1)
            state.SkipWithError("the last QSO written is not shown");
        state.ResumeTiming();
    }
    core::execSql(db, QStringLiteral("DELETE FROM log WHERE call = 'W0IMP'"));
    s.settle();
    reportLogRows(state, s);
}

// The print panel's MRC call search: a letter typed into the search.
void BM_MrcCallSearch(benchmark::State& state) {
    Session& s = session(static_cast<int>(state.range(0)));
    s.form->findChild<QAction*>(QStringLiteral("SpeedPrint"))->trigger();
    s.form->findChild<QRadioButton*>(QStringLiteral("Rrmc"))->click();
    QLineEdit* search = s.edit("Edit1");
    search->clear();
    search->setFocus();
    QTest::keyClick(search, 'W');
    s.settle();
    for (auto _ : state) {
        QTest::keyClick(search, 'B');
        s.settle();
        state.PauseTiming();
        QTest::keyClick(search, Qt::Key_Backspace);
        s.settle();
        state.ResumeTiming();
    }
    state.counters["counties_listed"] = s.dm->Qcty.recordCount();
    s.form->Claimcounty1Click();
    reportLogRows(state, s);
}

// Start-up to the start window, in a process of its own: the data module and every window
// made and wired as the program makes them (the start window's creation does the start-up
// work), then the start window shown.
int startupChild(const QString& folder) {
    core::setProgramFolder(folder);
    core::TForm1::internetTest() = [] { return false; };
    app::useProgramStyle();
    app::ProgramWindows windows;
    windows.form1.show();
    if (!QTest::qWaitForWindowExposed(&windows.form1) || !windows.form1.startupError().isEmpty()) return 1;
    const auto [peak, resident] = memoryMb();
    std::printf("%.1f %.1f\n", peak, resident);
    std::fflush(stdout);
    return 0;
}

QString selfPath;

void BM_Startup(benchmark::State& state) {
    const int qsos = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    QFile::copy(templateFor(qsos), folder.filePath(QStringLiteral("county.db")));
    QFile::setPermissions(folder.filePath(QStringLiteral("county.db")), QFile::ReadOwner | QFile::WriteOwner);
    double peak = 0, resident = 0;
    for (auto _ : state) {
        QProcess child;
        QElapsedTimer t;
        t.start();
        child.start(selfPath, {QStringLiteral("--startup-child"), folder.path()});
        if (!child.waitForReadyRead(60000)) {
            state.SkipWithError("the start-up did not finish");
            break;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        peak = std::max(peak, figures.value(0).toDouble());
        resident = std::max(resident, figures.value(1).toDouble());
        child.waitForFinished(60000);
        if (child.exitCode() != 0) state.SkipWithError("the start-up failed");
    }
    state.counters["peak_MB"] = peak;
    state.counters["resident_MB"] = resident;
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {10000, 100000, 1000000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Startup)->Apply(sizes)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CallKeystrokeKnownCall)->Apply(sizes);
BENCHMARK(BM_CallKeystrokeUnknownCall)->Apply(sizes);
BENCHMARK(BM_CountyKeystroke)->Apply(sizes);
BENCHMARK(BM_SaveQso)->Apply(sizes)->Iterations(20);
BENCHMARK(BM_ModifyAction)->Apply(sizes)->Iterations(20);
BENCHMARK(BM_ScoreUpdate)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_EndOfImport)->Apply(sizes);
BENCHMARK(BM_PreviousQsosAllStatesST)->Apply(sizes)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PreviousQsosTexasA)->Apply(sizes)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PreviousQsosTexasCurrentCounty)->Apply(sizes)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PreviousQsosSearchMissingCall)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_ImportWindowShown)->Apply(sizes)->Iterations(5);
BENCHMARK(BM_ImportLogGridToTheEnd)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_MrcCallSearch)->Apply(sizes);
BENCHMARK(BM_PreviousQsosSearchCallNearTheEndST)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_PreviousQsosSearchCallNearTheEndA)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_PreviousQsosFirstSearchCallNearTheEndST)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_PreviousQsosFirstSearchCallNearTheEndA)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_PreviousQsosEndST)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_ImportLogGridToTheEndDuringAnImport)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_LogTallyReadAgain)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_LogGroupByStateAndCounty)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_PreviousQsosDeleteQso)->Apply(sizes)->Iterations(10);
BENCHMARK(BM_PreviousQsosAnotherProgramsWrite)->Apply(sizes)->Iterations(10);

// ---- Keystrokes at a person's pace ----
// The keystroke benchmarks above type back to back, so each key finds the processor's
// caches and the allocator as the key before left them. A person types a key every
// quarter of a second or so, and the program idles in between. These benchmarks pause
// that long before each timed key (outside the timed region, the event loop running as
// in the program), on the program's own windows and style, and time the key until every
// event it caused has been handled, the repaint of the window among them.

constexpr int kPaceMs = 250;

// The program's windows made as the program makes them over a copy of a generated log,
// the logging window shown and active.
class ProgramSession {
public:
    explicit ProgramSession(int qsos) : qsos(qsos) {
        current.reset();  // one data module at a time
        QFile::copy(templateFor(qsos), folder.filePath(QStringLiteral("county.db")));
        QFile::setPermissions(folder.filePath(QStringLiteral("county.db")), QFile::ReadOwner | QFile::WriteOwner);
        core::setProgramFolder(folder.path());
        core::TForm1::internetTest() = [] { return false; };
        windows = std::make_unique<app::ProgramWindows>();
        if (!windows->form1.startupError().isEmpty()) throw std::runtime_error("the start-up failed");
        windows->form3.show();
        if (!QTest::qWaitForWindowActive(&windows->form3)) throw std::runtime_error("the logging window is not active");
    }
    ~ProgramSession() {
        windows.reset();
        core::setProgramFolder(QString());
    }
    logbook::TForm3& form() { return windows->form3; }
    QLineEdit* edit(const char* name) { return form().findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // The entry panel open on a state, the county field focused and empty.
    void claimIn(const char* state) {
        form().Claimcounty1Click();
        form().findChild<QToolButton*>(QStringLiteral("tab_") + state)->click();
        untilIdle();
        QLineEdit* county = edit("Edicty");
        county->setFocus();
        county->clear();
    }
    // Types text into a field a key at a time, at a person's pace, untimed.
    void typeSlowly(QLineEdit* field, const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(field, c.toLatin1());
            untilIdle();
            pause();
        }
    }
    // Every event posted so far handled: the handlers' work, deferred deletes and the
    // repaint of what they changed.
    static void untilIdle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A person's pause between two keys, the event loop running.
    static void pause() { QTest::qWait(kPaceMs); }

    const int qsos;
    QTemporaryDir folder;
    std::unique_ptr<app::ProgramWindows> windows;
};

std::unique_ptr<ProgramSession> currentProgram;

void endProgramSession() { currentProgram.reset(); }

ProgramSession& programSession(int qsos) {
    if (!currentProgram || currentProgram->qsos != qsos) {
        currentProgram.reset();
        currentProgram = std::make_unique<ProgramSession>(qsos);
    }
    return *currentProgram;
}

// Processor time of this thread so far, in milliseconds.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Times act (a key, a drag) at a person's pace, once per iteration. Before it, undo
// (untimed, also at a person's pace) takes the window back to where the timed act starts
// from; after it, check tells whether the act did its work.
template <typename Undo, typename Act, typename Check>
void pacedAction(benchmark::State& state, ProgramSession& s, Undo undo, Act act, Check check) {
    QElapsedTimer clock;
    std::vector<double> wall, cpu, handler, after;
    for (auto _ : state) {
        state.PauseTiming();
        undo();
        ProgramSession::untilIdle();
        ProgramSession::pause();
        state.ResumeTiming();
        const double cpuBefore = threadCpuMs();
        clock.start();
        act();  // the handler runs here
        const qint64 handled = clock.nsecsElapsed();
        ProgramSession::untilIdle();
        const qint64 idle = clock.nsecsElapsed();
        const double cpuAfter = threadCpuMs();
        state.PauseTiming();
        wall.push_back(idle / 1e6);
        cpu.push_back(cpuAfter - cpuBefore);
        handler.push_back(handled / 1e6);
        after.push_back((idle - handled) / 1e6);
        if (!check()) state.SkipWithError("the key did not do its work");
        state.ResumeTiming();
    }
    // Medians over the keys, which a stall of the shared machine in one of them does not
    // move: wall and processor time of the whole key, and the wall time of the key event
    // (the handler) and of the events it left (the repaint).
    state.counters["median_ms"] = median(wall);
    state.counters["median_cpu_ms"] = median(cpu);
    state.counters["handler_ms"] = median(handler);
    state.counters["repaint_ms"] = median(after);
    state.counters["log_rows_held"] = s.windows->dm.log.rowsInMemory() + s.windows->dm.Qlog.rowsInMemory();
}

// Times a key into a field, as pacedAction says.
template <typename Undo, typename Check>
void pacedKey(benchmark::State& state, ProgramSession& s, QWidget* field, int key, Undo undo, Check check) {
    pacedAction(state, s, undo, [field, key] { QTest::keyClick(field, static_cast<Qt::Key>(key)); }, check);
}

// The call field in NY ESSEX, the call typed but its last letter.
QLineEdit* callTypedButLast(ProgramSession& s) {
    s.claimIn("NY");
    s.typeSlowly(s.edit("Edicty"), QStringLiteral("ESSE"));
    QLineEdit* call = s.edit("Edicall");
    call->setFocus();
    call->clear();
    s.typeSlowly(call, kOnceCall.chopped(1));
    return call;
}

// The last key of a call logged once: the fields are filled from its QSO and the grid
// lists it.
void BM_PacedCallKeystrokeKnownCall(benchmark::State& state) {
    ProgramSession& s = programSession(static_cast<int>(state.range(0)));
    QLineEdit* call = callTypedButLast(s);
    QLineEdit* name = s.edit("Ediname");
    pacedKey(
        state, s, call, kOnceCall.back().toLatin1(),
        [&] {
            if (call->text() == kOnceCall) QTest::keyClick(call, Qt::Key_Backspace);
        },
        [&] { return name->text() == QLatin1String("ONLY"); });
}

// The key that takes the call back out of the log: the fields are cleared, the map comes back.
void BM_PacedCallKeystrokeUnknownCall(benchmark::State& state) {
    ProgramSession& s = programSession(static_cast<int>(state.range(0)));
    QLineEdit* call = callTypedButLast(s);
    QLineEdit* name = s.edit("Ediname");
    pacedKey(
        state, s, call, Qt::Key_Backspace,
        [&] {
            if (call->text() != kOnceCall) QTest::keyClick(call, kOnceCall.back().toLatin1());
        },
        [&] { return call->text() == kOnceCall.chopped(1) && name->text().isEmpty(); });
}

// The county field: a letter that many counties of the state hold.
void BM_PacedCountyKeystroke(benchmark::State& state) {
    ProgramSession& s = programSession(static_cast<int>(state.range(0)));
    s.claimIn("NY");
    QLineEdit* county = s.edit("Edicty");
    pacedKey(
        state, s, county, Qt::Key_A, [&] { county->clear(); },
        [&] { return county->text() == QLatin1String("A") && s.windows->dm.Qcty.recordCount() > 1; });
}

// A key in the QTH field, which runs no handler of the program: what the toolkit's own
// handling and repaint of a key cost on these windows.
void BM_PacedQthKeystroke(benchmark::State& state) {
    ProgramSession& s = programSession(static_cast<int>(state.range(0)));
    s.claimIn("NY");
    QLineEdit* city = s.edit("edicity");
    city->setFocus();
    city->clear();
    pacedKey(
        state, s, city, Qt::Key_A, [&] { city->clear(); }, [&] { return city->text() == QLatin1String("A"); });
}

void pacedSizes(benchmark::internal::Benchmark* b) {
    for (int n : {10000, 100000, 1000000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(30);
}

BENCHMARK(BM_PacedCallKeystrokeKnownCall)->Apply(pacedSizes);
BENCHMARK(BM_PacedCallKeystrokeUnknownCall)->Apply(pacedSizes);
BENCHMARK(BM_PacedCountyKeystroke)->Apply(pacedSizes);
BENCHMARK(BM_PacedQthKeystroke)->Apply(pacedSizes);

// ---- The previous-QSOs window at a person's pace ----
// The list of every county holding an "A" (more than half of the log), in the window as a
// person opens it, and what the person does there: Search Call typed a key at a time to a
// call near the end of the list, End and Ctrl+End in the grid, the scroll bar dragged to
// the middle of the list. Each is timed as the keys above, from the key or the drag to the
// end of the repaint.

// Runs work once the modal window is shown (the command may handle events before).
void whenShown(QWidget* window, std::function<void()> work) {
    QTimer::singleShot(10, window, [window, work] {
        if (!window->isVisible()) return whenShown(window, work);
        if (!QTest::qWaitForWindowExposed(window)) std::fprintf(stderr, "a window was not exposed\n");
        work();
    });
}

// The previous-QSOs window opened from the all-states tab with "A" typed in the county
// field; work runs once it is shown, and the window closes afterwards.
void withPacedPreviousQsos(ProgramSession& s, const std::function<void(logbook::TForm9&)>& work) {
    s.claimIn("states");
    s.typeSlowly(s.edit("Edicty"), QStringLiteral("A"));
    logbook::TForm9* window = &s.windows->form9;
    whenShown(window, [window, &work] {
        ProgramSession::untilIdle();
        work(*window);
        window->close();
    });
    s.form().findChild<QAction*>(QStringLiteral("PreviousQSO1"))->trigger();
}

// The call searched for, logged once, 35 rows from the end of the "A" list.
const QString kSearchedCall = QStringLiteral("N8ZMD");

// Search Call, one key of the call timed (the second argument: its place in the call): the
// list read again before each key and the letters before it typed, as where a person
// opened the window and typed them. On the generated logs N and 8 find a call near the
// start of the list, Z the call near its end, M and D stay on it.
void BM_PacedSearchCall(benchmark::State& state) {
    ProgramSession& s = programSession(static_cast<int>(state.range(0)));
    const int k = static_cast<int>(state.range(1));
    const QSqlDatabase db = s.windows->dm.database();
    const QString like = QStringLiteral("%A%");
    const int listed = core::queryValue(db, QStringLiteral("SELECT count(*) FROM log WHERE county LIKE ?"), {like}).toInt();
    QSqlQuery place(db);
    place.prepare(QStringLiteral("SELECT sigla, county FROM log WHERE county LIKE ? ORDER BY county, call LIMIT 1 OFFSET ?"));
    place.addBindValue(like);
    place.addBindValue(listed - 35);
    if (!place.exec() || !place.next()) return state.SkipWithError("the list is too short");
    core::execSql(db, QStringLiteral("INSERT INTO log (call, sigla, county, data) VALUES (?, ?, ?, '01/01/2020')"),
                  {kSearchedCall, place.value(0), place.value(1)});
    place.finish();
    const QString before = kSearchedCall.left(k), after = kSearchedCall.left(k + 1);
    core::DataSet& list = s.windows->dm.Qlog;
    int found = -1;
    withPacedPreviousQsos(s, [&](logbook::TForm9& window) {
        auto* search = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        pacedAction(
            state, s,
            [&] {
                list.requery();
                search->setText(before);
            },
            [&] { QTest::keyClick(search, kSearchedCall.at(k).toLatin1()); },
            [&] {
                found = list.recNo();
                return search->text() == after && list.text(QStringLiteral("call")).startsWith(after) &&
                       grid->currentIndex().row() == found;
            });
    });
    core::execSql(db, QStringLiteral("DELETE FROM log WHERE call = ?"), {kSearchedCall});
    ProgramSession::untilIdle();
    state.counters["rows_listed"] = listed + 1;
    state.counters["place"] = found;
}

// End in the grid: with Control (the second argument 1) on the list just read, not yet
// counted; without it on the list counted by the End before, the grid back at its first
// row (Ctrl+Home).
void BM_PacedEnd(benchmark::State& state) {
    ProgramSession& s = programSession(static_cast<int>(state.range(0)));
    const bool control = state.range(1) != 0;
    core::DataSet& list = s.windows->dm.Qlog;
    withPacedPreviousQsos(s, [&](logbook::TForm9& window) {
        auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        pacedAction(
            state, s,
            [&] {
                if (control) list.requery();
                else QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            },
            [&] { QTest::keyClick(grid, Qt::Key_End, control ? Qt::ControlModifier : Qt::NoModifier); },
            [&] {
                const int rows = list.recordCount();
                state.counters["rows_listed"] = rows;
                return rows > 0 && grid->currentIndex().row() == rows - 1 && list.recNo() == rows - 1;
            });
    });
}

// The scroll bar's slider and groove as the style lays them out.
QRect scrollBarPart(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

// The grid's scroll bar dragged from the top to the middle of the list: the slider held
// (untimed) and moved there in one move, timed until the rows there are painted. The
// list is read again and counted before each drag (the scroll bar then covers every row),
// so that no row of the middle is held.
void BM_PacedScrollDragMiddle(benchmark::State& state) {
    ProgramSession& s = programSession(static_cast<int>(state.range(0)));
    core::DataSet& list = s.windows->dm.Qlog;
    withPacedPreviousQsos(s, [&](logbook::TForm9& window) {
        auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QScrollBar* bar = grid->verticalScrollBar();
        QPoint from, to;
        pacedAction(
            state, s,
            [&] {
                if (bar->isSliderDown()) QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
                list.requery();
                list.recordCount();
                ProgramSession::untilIdle();
                const QRect grip = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
                const QRect groove = scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
                from = grip.center();
                to = from + QPoint(0, (groove.height() - grip.height()) / 2);
                QTest::mousePress(bar, Qt::LeftButton, {}, from);
            },
            [&] { QTest::mouseMove(bar, to); },
            [&] {
                const int top = grid->rowAt(0);
                const std::vector<int> held = list.rowsHeld();
                state.counters["rows_listed"] = bar->maximum();
                return std::abs(bar->value() - bar->maximum() / 2) <= bar->maximum() / 20 + 1 &&
                       std::find(held.begin(), held.end(), top) != held.end();
            });
        QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    });
}

BENCHMARK(BM_PacedSearchCall)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1, 2, 3, 4}})
    ->ArgNames({"", "key"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_PacedEnd)->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})->ArgNames({"", "ctrl"})->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PacedScrollDragMiddle)->Apply(pacedSizes);

// ---- A long session ----
// An evening of logging on the program's own windows: at every cycle a state tab chosen,
// a county typed, a call typed and the QSO saved, then a modify action (Pass to
// Confirmed or Worked) in the modify panel; every 100 cycles the previous QSOs of the
// typed county opened, every 200 a small automatic import. Reports the growth of
// resident memory per 1,000 cycles after the first 500 and how much slower Save is at
// the end than near the start.

// Answers every question as a user who logs the QSO does, and keeps the other boxes.
class SessionAnswers : public core::MessageDialogService {
public:
    SessionAnswers() { core::setMessageDialogService(this); }
    ~SessionAnswers() override { core::setMessageDialogService(nullptr); }
    int show(const core::MessageRequest& r) override {
        if (r.text.startsWith(QLatin1String("Do you like to open"))) return core::mrNo;
        if (r.buttons.contains(core::mbYes)) return core::mrYes;
        if (r.type == core::mtWarning || r.type == core::mtError) unexpected << r.text;
        return core::mrOk;
    }
    QStringList unexpected;
};

// A state tab and the start of a county name that completes to one county of it.
struct TypedCounty {
    const char* tab;
    const char* typed;
};
const TypedCounty kSessionCounties[] = {{"NY", "ALBA"}, {"TX", "TRAV"}, {"CA", "SONO"}, {"FL", "BREV"},
                                        {"OH", "CUYA"}, {"PA", "LANC"}, {"IL", "PEOR"}, {"WA", "SPOK"}};

// A small ADIF file of QSOs in the session's counties, other calls each time.
QString writeSmallImport(const QString& folder, int round, int records) {
    const QString path = QDir(folder).filePath(QStringLiteral("ADIF_IMPORT/session%1.adi").arg(round));
    QDir(folder).mkpath(QStringLiteral("ADIF_IMPORT"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the import file");
    QString text = QStringLiteral("Session import\n<PROGRAMID:4>TEST\n<EOH>\n");
    static const char* counties[] = {"NY,ALBANY", "TX,TRAVIS", "CA,SONOMA", "FL,BREVARD", "OH,CUYAHOGA", "PA,LANCASTER"};
    const auto tag = [](const char* name, const QString& value) {
        return QStringLiteral("<%1:%2>%3").arg(QLatin1String(name)).arg(value.size()).arg(value);
    };
    for (int i = 0; i < records; ++i) {
        text += tag("CALL", QStringLiteral("K%1I%2").arg(round).arg(i)) + tag("DXCC", QStringLiteral("291")) +
                tag("CNTY", QString::fromLatin1(counties[i % 6])) + tag("BAND", QStringLiteral("20M")) +
                tag("MODE", QStringLiteral("SSB")) + tag("QSO_DATE", QStringLiteral("20240105")) +
                tag("TIME_ON", QStringLiteral("%1").arg(1000 + i % 50, 4, 10, QLatin1Char('0'))) +
                tag("RST_RCVD", QStringLiteral("59")) + tag("RST_SENT", QStringLiteral("59")) +
                tag("EQSL_QSL_RCVD", QString::fromLatin1(i % 3 ? "N" : "Y")) + tag("LOTW_QSL_RCVD", QStringLiteral("N")) +
                QStringLiteral("<EOR>\n");
    }
    f.write(text.toLatin1());
    return path;
}

void BM_LongSession(benchmark::State& state) {
    constexpr int kCycles = 2000;
    ProgramSession& s = programSession(static_cast<int>(state.range(0)));
    logbook::TForm3& form = s.form();
    SessionAnswers answers;
    QString importFile;
    s.windows->form17.chooseAdifFile = [&importFile](QWidget*, const QString&) { return importFile; };
    std::vector<double> saveMs;
    std::vector<double> residentMb;
    double sqliteMb500 = 0;
    int imports = 0;
    QElapsedTimer total;
    for (auto _ : state) {
        total.start();
        form.Claimcounty1Click();
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            const TypedCounty& c = kSessionCounties[cycle % std::size(kSessionCounties)];
            // A state tab, then the county typed a key at a time.
            form.Frame51->tabs()->button(logbook::tabIndexOf(QString::fromLatin1(c.tab)))->click();
            QLineEdit* county = s.edit("Edicty");
            county->setFocus();
            for (const char ch : std::string_view(c.typed)) {
                QTest::keyClick(county, ch);
                if (s.windows->dm.Qcty.recordCount() == 1) break;
            }
            if (s.windows->dm.Qcty.recordCount() != 1) {
                state.SkipWithError("the county did not complete");
                return;
            }
            if (cycle % 100 == 50) {
                auto* window = &s.windows->form9;
                whenShown(window, [window] {
                    ProgramSession::untilIdle();
                    window->close();
                });
                form.findChild<QAction*>(QStringLiteral("PreviousQSO1"))->trigger();
            }
            QLineEdit* call = s.edit("Edicall");
            call->setFocus();
            QTest::keyClicks(call, QStringLiteral("N9L%1").arg(cycle));
            s.edit("EDutc")->setText(QStringLiteral("12.34"));
            ProgramSession::untilIdle();
            QElapsedTimer save;
            save.start();
            form.SpeedsaveClick();
            ProgramSession::untilIdle();
            saveMs.push_back(save.nsecsElapsed() / 1e6);
            if (!s.edit("Edicall")->text().isEmpty()) {
                state.SkipWithError("the QSO was not saved");
                return;
            }
            // The modify action on a county whose QSO is in the log.
            form.WorkedtoAccredited1Click();
            form.Frame52->tabs()->button(logbook::tabIndexOf(QStringLiteral("NY")))->click();
            s.edit("Edicty1")->setText(QStringLiteral("ESSEX"));
            if (!form.LogRowFound) {
                state.SkipWithError("the county's QSO is not in the log");
                return;
            }
            form.SpeedconfClick();
            ProgramSession::untilIdle();
            if (cycle % 200 == 100) {
                importFile = writeSmallImport(s.folder.path(), ++imports, 300);
                form.closeMode();
                auto* window = &s.windows->form17;
                whenShown(window, [window] {
                    for (const char* name : {"Button1", "FilterYet", "AutoImp", "button2", "button4"}) {
                        window->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
                        ProgramSession::untilIdle();
                    }
                    window->close();
                });
                form.findChild<QAction*>(QStringLiteral("ImportADIF1"))->trigger();
                ProgramSession::untilIdle();
            }
            form.Claimcounty1Click();
            ProgramSession::untilIdle();
            residentMb.push_back(memoryMb().second);
            if (cycle == 499) sqliteMb500 = sqlite3_memory_used() / 1048576.0;
        }
    }
    const auto mean = [&saveMs](int from, int to) {
        double sum = 0;
        for (int i = from; i < to; ++i) sum += saveMs[i];
        return sum / (to - from);
    };
    // The same ratio from the medians: a Save that waits for a busy disk weighs on the mean only.
    const auto median = [&saveMs](int from, int to) {
        std::vector<double> part(saveMs.begin() + from, saveMs.begin() + to);
        std::nth_element(part.begin(), part.begin() + part.size() / 2, part.end());
        return part[part.size() / 2];
    };
    state.counters["growth_MB_per_1000"] = (residentMb[kCycles - 1] - residentMb[499]) / (kCycles - 500) * 1000;
    state.counters["save_ratio"] = mean(kCycles - 500, kCycles) / mean(100, 600);
    state.counters["save_ratio_median"] = median(kCycles - 500, kCycles) / median(100, 600);
    state.counters["save_ms_early"] = mean(100, 600);
    state.counters["save_ms_late"] = mean(kCycles - 500, kCycles);
    state.counters["resident_MB_500"] = residentMb[499];
    state.counters["resident_MB_end"] = residentMb.back();
    // SQLite's own share (its page caches fill up to their size as the log is read and grows).
    state.counters["sqlite_MB_500"] = sqliteMb500;
    state.counters["sqlite_MB_end"] = sqlite3_memory_used() / 1048576.0;
    state.counters["imports"] = imports;
    state.counters["session_s"] = total.elapsed() / 1000.0;
    if (!answers.unexpected.isEmpty()) state.SkipWithError(("a box was shown: " + answers.unexpected.first()).toStdString().c_str());
}

BENCHMARK(BM_LongSession)->Arg(100000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::showDataErrorsInMessageBoxes();
    QLocale::setDefault(QLocale::c());
    if (argc == 3 && QByteArray(argv[1]) == "--startup-child") return startupChild(QString::fromLocal8Bit(argv[2]));
    selfPath = QCoreApplication::applicationFilePath();
    app::useProgramStyle();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    current.reset();
    currentProgram.reset();
    benchmark::Shutdown();
    return 0;
}
