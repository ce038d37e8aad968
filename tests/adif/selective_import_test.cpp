// The selective import: the rule for one QSO against its county, and the whole run
// in the import window on a fixture: MY_PASS and LOG written, the list of counties,
// the filters, Import, the list of cards to find, Done, and the table dropped.
#include "import_window_fixture.h"
#include "connection/database.h"

#include "adif/import_input.h"
#include "adif/selective_import.h"
#include "connection/db_error.h"
#include "widgets/functions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTableView>

namespace {

using namespace adiftest;
using adif::SelectiveDecision;

// One row of the rule table: the county's stored status letter, the QSO's letter from the file,
// and the action, message and confirmation kind that decideSelectiveImport must return for that
// pair. A zero letter stands for no status at all.
struct DecisionCase {
    char stored, file;
    SelectiveDecision::Action action;
    // Message and kind go through QString::fromLatin1, so an empty literal here means the decision
    // must carry an empty message or no kind.
    const char* message;
    const char* kind;
};

// The table covers all twenty pairs of the stored letters N, W, C, E and L with the file letters
// W, C, E and L. Two more rows check that a zero on either side gives Nothing. Read down the
// columns: a worked-only QSO (W) is imported only over N. A paper card (C) is imported over
// everything except a stored C, where the user is asked.
TEST(SelectiveImportRule, DecidesByTheCountysAndTheQsosStatus) {
    using A = SelectiveDecision;
    // Shared by the W–W row. Its two lines are split by '\r', as are all the texts these message
    // boxes show.
    const char* waiting = "This county has been already worked and \ryou are waiting for a QSL confirmation!";
    const char* byQsl = "This county has been already confirmed by QSL!";
    const DecisionCase cases[] = {
        {'N', 'W', A::Import, "", ""},
        {'N', 'C', A::Import, "", "Paper QSL"},
        {'N', 'E', A::Import, "", "eQSL"},
        {'N', 'L', A::Import, "", ""},
        {'W', 'W', A::Refuse, waiting, ""},
        {'W', 'C', A::Import, "", "Paper QSL"},
        {'W', 'E', A::Import, "", "eQSL"},
        {'W', 'L', A::Import, "", ""},
        {'C', 'W', A::Refuse, byQsl, ""},
        {'C', 'C', A::Ask, "This county has been already confirmed by QSL!\rDo you want to update QSO?", "Paper QSL"},
        {'C', 'E', A::Refuse, byQsl, ""},
        {'C', 'L', A::Refuse, byQsl, ""},
        {'E', 'W', A::Refuse, "This county has been already confirmed by eqSL!", ""},
        {'E', 'C', A::Import, "", "Paper QSL"},
        {'E', 'E', A::Ask, "This county has been already confirmed by eqSL!\rDo you want to update QSO?", "eQSL"},
        {'E', 'L', A::Ask, "This county has been already confirmed by eqSL!\rDo you want to pass to Confirmed by LOTW?", ""},
        {'L', 'W', A::Refuse, "This county has been already confirmed by lotw!", ""},
        {'L', 'C', A::Import, "", "Paper QSL"},
        {'L', 'E', A::Ask, "This county has been already confirmed by LOTW\rDo you want to pass to Confirmed by eQSL?", "eQSL"},
        {'L', 'L', A::Ask, "This county has been already confirmed by LOTW!\rDo you want to update QSO?", ""},
        {0, 'C', A::Nothing, "", ""},
        {'W', 0, A::Nothing, "", ""},
    };
    for (const DecisionCase& c : cases) {
        // The trace names the pair as two characters, with '0' for a zero letter, so that a
        // failing row (say "E L") can be found in the table.
        SCOPED_TRACE(std::string(1, c.stored ? c.stored : '0') + " " + std::string(1, c.file ? c.file : '0'));
        // One call for each row. The whole result is compared, so a right action with a wrong
        // message or kind still fails.
        const SelectiveDecision d = adif::decideSelectiveImport(c.stored, c.file);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.message, QString::fromLatin1(c.message));
        EXPECT_EQ(d.ConfirmKind, QString::fromLatin1(c.kind));
    }
}

// Only the cases below are pinned: "*" alone gives N; "W" gives W whatever the second argument
// holds; "C" with no marks gives C, with the second mark E, and with only the third L. An empty
// first argument gives zero.
TEST(SelectiveImportRule, ReadsTheStatusLetters) {
    EXPECT_EQ(adif::storedStatus("*", "", ""), 'N');
    EXPECT_EQ(adif::storedStatus("W", "X", ""), 'W');
    EXPECT_EQ(adif::storedStatus("C", "", ""), 'C');
    // With both marks set, E is chosen over L.
    EXPECT_EQ(adif::storedStatus("C", "X", "X"), 'E');
    EXPECT_EQ(adif::storedStatus("C", "", "X"), 'L');
    EXPECT_EQ(adif::storedStatus("", "", ""), 0);
    // fileStatus gives no letter for a bare "*", while storedStatus reads the same input as N.
    EXPECT_EQ(adif::fileStatus("*", "", ""), 0);
    EXPECT_EQ(adif::fileStatusText('L'), "Confirmed by LOTW");
}

// Seeds the county table so that one run of the file reaches several rows of the rule: a blank
// county, a worked one, a confirmed one, and one that is not there at all.
class SelectiveImportTest : public ImportWindowTest {
protected:
    void SetUp() override {
        f.db().was("MA", "Massachusetts", 14).was("NY", "New York", 62);
        // MIDDLESEX starts with only its state set. It stays at "*" until Import, and the import
        // test checks that the state survives.
        f.db().county("MA", "MIDDLESEX", {{"state", "Massachusetts"}});
        // ESSEX is stored as worked (W), so W1XYZ's QSO meets the W row of the rule.
        f.db().county("MA", "ESSEX", {{"w", "W"}, {"call", "W1OLD"}, {"data", "01/01/2020"}, {"band", "40"}, {"mode", "CW"}});
        // KINGS is stored as confirmed by paper (C). K2AAA's card therefore asks before it
        // replaces the stored QSO, and SelectNeed leaves KINGS out.
        f.db().county("NY", "KINGS", {{"w", "C"}, {"call", "W2OLD"}, {"data", "01/01/2020"}, {"band", "40"}, {"mode", "CW"}});
    }

    // The file of the run: MIDDLESEX four times, ESSEX, KINGS, and a county the table lacks.
    QString file() const {
        // Four MIDDLESEX QSOs (qso()'s own county, as the tests below show), mixed so that the
        // conf and work filters split them three to one. K2AAA has no RST_RCVD, so the default
        // report of its mode is stored.
        return QString(kHeader) + qso({{"CALL", "K1AAA"}, {"QSL_RCVD", "Y"}, {"EQSL_QSL_RCVD", "N"}}) +
               qso({{"CALL", "K1BBB"}, {"QSL_RCVD", "N"}}) + qso({{"CALL", "K1CCC"}, {"EQSL_QSL_RCVD", "Y"}}) +
               qso({{"CALL", "K1DDD"}, {"QSL_RCVD", "Y"}}) +
               qso({{"CALL", "W1XYZ"}, {"CNTY", "MA,ESSEX"}, {"QSL_SENT", "Y"}, {"QSL_RCVD", "N"}}) +
               qso({{"CALL", "K2AAA"}, {"CNTY", "NY,KINGS"}, {"QSL_RCVD", "Y"}, {"MODE", "CW"}, {"RST_RCVD", nullptr}}) +
               qso({{"CALL", "K1ZZZ"}, {"CNTY", "MA,NOWHERE"}});
    }

    // Runs Select on the file; the first county of the list is picked at once.
    void select(const QString& adifText, const char* choice = "SelectImp") {
        openWindow();
        takeFile(adifText);
        // The choice must come before Button3, because the choice is what unlocks that button.
        click(choice);
        click("Button3");
    }

    QComboBox* list() const { return child<QComboBox>("ComboCTY"); }
    QTableView* grid() const { return child<QTableView>("DBGrid2"); }
    // The items come in the combo box's own order, which is the order the window sorted them in.
    QStringList listItems() const {
        QStringList items;
        for (int i = 0; i < list()->count(); ++i) items << list()->itemText(i);
        return items;
    }
    // The calls the upper grid shows, in its order.
    QStringList gridCalls() const {
        // The Call column is found by its header text rather than its position. This gives -1 when
        // no header reads "Call", and then every index taken from it is invalid.
        const int column = callColumn();
        QStringList calls;
        for (int r = 0; r < grid()->model()->rowCount(); ++r) calls << grid()->model()->index(r, column).data().toString();
        return calls;
    }
    int callColumn() const {
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            if (grid()->model()->headerData(c, Qt::Horizontal).toString() == "Call") return c;
        return -1;
    }
    void pick(const QString& item) {
        // setCurrentIndex never emits activated, which Qt sends only for a user's choice. The
        // signal is emitted by hand so that the window acts as it would on a real pick.
        list()->setCurrentIndex(list()->findText(item));
        emit list()->activated(list()->currentIndex());
    }
    void selectCall(const QString& call) {
        const int row = gridCalls().indexOf(call);
        // A fatal assertion in a void helper returns only from the helper. The test then goes on,
        // and its later checks fail on their own.
        ASSERT_GE(row, 0) << call.toStdString();
        grid()->setCurrentIndex(grid()->model()->index(row, callColumn()));
    }
    // MY_PASS exists only between a successful Select and Done, a close or a failure. These checks
    // rely on that.
    bool passTableExists() { return core::TableExists(f.dm.database(), "MY_PASS"); }
    // Runs Select on file(), which fails with an error naming what: nothing is read.
    void selectFails(const char* what) {
        openWindow();
        takeFile(file());
        click("SelectImp");
        // The Ok is queued before the click, so the error box closes itself instead of waiting.
        messages.answer(core::mrOk);
        click("Button3");
        EXPECT_EQ(messages.last().type, core::mtError);
        EXPECT_TRUE(messages.last().text.contains(what)) << messages.last().text.toStdString();
        EXPECT_FALSE(passTableExists());
        EXPECT_TRUE(f.logRows().empty());
        EXPECT_EQ(frontPanel(), child("Panstep"));
    }
};

TEST_F(SelectiveImportTest, ReadsTheFileIntoMyPassAndTheLog) {
    select(file());
    // No box appears: ESSEX sorts first, and it has a row in the table. Had NOWHERE sorted first,
    // its warning would show here.
    EXPECT_TRUE(messages.shown().empty());  // the first county, ESSEX, is in the table
    EXPECT_TRUE(passTableExists());
    EXPECT_EQ(frontPanel(), child("Panel2"));
    EXPECT_EQ(listItems(), QStringList({"MA - ESSEX", "MA - MIDDLESEX", "MA - NOWHERE", "NY - KINGS"}));
    EXPECT_EQ(list()->currentText(), "MA - ESSEX");
    EXPECT_EQ(gridCalls(), QStringList({"W1XYZ"}));
    for (const char* on : {"Button5", "ButtDone", "conf", "work", "all"}) EXPECT_TRUE(enabled(on)) << on;
    for (const char* off : {"Button3", "button4"}) EXPECT_FALSE(enabled(off)) << off;

    const auto log = f.logRows();
    // All seven QSOs reach LOG, NOWHERE's included, even though that county has no row.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[4]["call"], "W1XYZ");
    // W1XYZ has QSL_SENT Y, stored as "S"; its QSL_RCVD N stays "N". K2AAA's QSL_RCVD Y becomes
    // "S".
    EXPECT_EQ(log[4]["inv"], "S");
    EXPECT_EQ(log[4]["ric"], "N");
    EXPECT_EQ(log[5]["ric"], "S");
    EXPECT_EQ(log[5]["rstr"], "599");  // no report in the file: the default of its mode
    EXPECT_EQ(log[6]["county"], "NOWHERE");

    // The QSOs of one county, and the filters on their status.
    pick("MA - MIDDLESEX");
    // The three QSOs with a card come before K1BBB, which is only worked. The conf and work
    // filters split them the same way.
    EXPECT_EQ(gridCalls(), QStringList({"K1AAA", "K1CCC", "K1DDD", "K1BBB"}));
    click("conf");
    EXPECT_EQ(gridCalls(), QStringList({"K1AAA", "K1CCC", "K1DDD"}));
    click("work");
    EXPECT_EQ(gridCalls(), QStringList({"K1BBB"}));
    click("all");
    EXPECT_EQ(gridCalls().size(), 4);
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["w"], "*");  // nothing is taken before Import
}

TEST_F(SelectiveImportTest, ImportTakesOneQsoIntoItsCountyAsTheRuleSays) {
    select(file());
    pick("MA - MIDDLESEX");
    selectCall("K1AAA");
    // No to "import next County?" keeps the list on MIDDLESEX for the steps that follow.
    messages.answer(core::mrNo);
    click("Button5");
    EXPECT_EQ(messages.last().text,
              "QSO has been successfully imported!\rConfirmed by paper QSL\rDo you want to import next County?");
    EXPECT_EQ(messages.last().type, core::mtConfirmation);
    EXPECT_EQ(messages.last().defaultButton, core::mbNo);
    QVariantMap row = f.county("MA", "MIDDLESEX");
    EXPECT_EQ(row["call"], "K1AAA");
    EXPECT_EQ(row["w"], "C");
    // TIME_ON 1432 is stored as "14.32".
    EXPECT_EQ(row["utc"], "14.32");
    EXPECT_EQ(row["state"], "Massachusetts");  // kept
    QStringList qsl = readLines(f.file("QSLToFind.txt"));
    // Five header lines, then one line for the card just imported.
    ASSERT_EQ(qsl.size(), 6);
    EXPECT_EQ(qsl[5], "  K1AAA          05/01/2024    SSB   20  MA - MIDDLESEX            ---> Paper QSL");

    // The same QSO again is refused, and the next county is not offered.
    messages.answer(core::mrOk);
    // Only one answer is queued: the repeat is refused before the rule runs, and no next-county
    // question follows.
    click("Button5");
    EXPECT_EQ(messages.last().text, "You do not need to import the same QSO!");

    // eQSL over a paper card is refused; the next county is offered all the same.
    selectCall("K1CCC");
    // The county is now at C, so K1CCC's eQSL meets the C–E row: Refuse. Next comes the
    // next-county question, answered No.
    messages.answer(core::mrOk).answer(core::mrNo);
    click("Button5");
    EXPECT_EQ(texts(messages).mid(texts(messages).size() - 2),
              QStringList({"This county has been already confirmed by QSL!", "Do you want to import next County?"}));

    // Another card for the county, after the question, replaces its line in the list.
    selectCall("K1DDD");
    // Three answers are queued. Yes to "update QSO?" (the C–C row), Yes to the next county, then
    // Ok to NOWHERE's missing-county warning.
    messages.answer(core::mrYes).answer(core::mrYes).answer(core::mrOk);
    click("Button5");
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"], "K1DDD");
    qsl = readLines(f.file("QSLToFind.txt"));
    // Still six lines: the county's line is replaced, not appended.
    ASSERT_EQ(qsl.size(), 6);
    EXPECT_TRUE(qsl[5].startsWith("  K1DDD ")) << qsl[5].toStdString();
    // Yes to the next county moved the list on.
    EXPECT_EQ(list()->currentText(), "MA - NOWHERE");
    EXPECT_EQ(messages.last().text, "County \"MA - NOWHERE\" is not in the database!");
}

TEST_F(SelectiveImportTest, ACardListThatCannotBeWrittenLeavesTheCountyAsItWas) {
    select(file());
    // QSLToFind.txt cannot be written: a folder stands in its place.
    ASSERT_TRUE(QFile::remove(f.file("QSLToFind.txt")));
    // A folder with the list's name makes it impossible to open the list for writing.
    ASSERT_TRUE(QDir(f.file(".")).mkdir("QSLToFind.txt"));
    pick("MA - MIDDLESEX");
    selectCall("K1AAA");
    messages.answer(core::mrOk);
    click("Button5");
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_TRUE(messages.last().text.contains("QSLToFind.txt")) << messages.last().text.toStdString();
    // The county row keeps "*" and no call, so the failed list write leaves no half-made import.
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["w"], "*");
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"], "");
}

TEST_F(SelectiveImportTest, ACountyMissingFromTheTableCannotBeImported) {
    select(file());
    messages.answer(core::mrOk);
    pick("MA - NOWHERE");
    EXPECT_EQ(messages.last().text, "County \"MA - NOWHERE\" is not in the database!");
    EXPECT_EQ(messages.last().type, core::mtWarning);
    // Only ButtDone stays usable, so the round can still be ended.
    for (const char* off : {"Button5", "conf", "work", "all"}) EXPECT_FALSE(enabled(off)) << off;
    EXPECT_TRUE(enabled("ButtDone"));
}

// KINGS is last in the list. Its C–C Ask is answered Yes, and the success box then ends with "No
// more Counties", not a question, so one Ok is enough.
TEST_F(SelectiveImportTest, TheLastCountyEndsTheRound) {
    select(file());
    pick("NY - KINGS");
    messages.answer(core::mrYes).answer(core::mrOk);
    click("Button5");
    EXPECT_EQ(texts(messages),
              QStringList({"This county has been already confirmed by QSL!\rDo you want to update QSO?",
                           "QSO has been successfully imported!\rConfirmed by paper QSL\rNo more Counties to import!"}));
    EXPECT_EQ(f.county("NY", "KINGS")["call"], "K2AAA");
}

TEST_F(SelectiveImportTest, AFixedPaperQslIsNeverReplaced) {
    // QSL_FIXED "S" refuses the card before the C–C row could ask.
    f.db().county("MA", "SUFFOLK", {{"w", "C"}, {"call", "W1FIX"}, {"QSL_FIXED", "S"}});
    // The file's one county is picked at once, so Button5 works without a pick.
    select(QString(kHeader) + qso({{"CNTY", "MA,SUFFOLK"}, {"QSL_RCVD", "Y"}, {"EQSL_QSL_RCVD", "N"}}));
    messages.answer(core::mrOk);
    click("Button5");
    EXPECT_EQ(messages.last().text, "You have already stored a QSL for this county!");
    EXPECT_EQ(f.county("MA", "SUFFOLK")["call"], "W1FIX");
}

TEST_F(SelectiveImportTest, DoneOffersTheScoreUpdateAndDropsMyPass) {
    select(file());
    pick("MA - MIDDLESEX");
    selectCall("K1AAA");
    messages.answer(core::mrNo);
    click("Button5");

    // Yes to the score question sends "score" and then "hide scores" to the logging window, in
    // that order.
    messages.answer(core::mrYes);
    click("ButtDone");
    EXPECT_TRUE(messages.last().text.endsWith("\r\rDo you want to update your score now?"));
    EXPECT_EQ(messages.last().window, &loggingWindow);
    EXPECT_EQ(events, QStringList({"score", "hide scores"}));
    EXPECT_FALSE(passTableExists());
    EXPECT_EQ(frontPanel(), child("Panstep"));
    // The window is back at its start: Button3 is locked again, and neither step-2 nor step-3
    // choice is checked.
    EXPECT_TRUE(enabled("button4"));
    EXPECT_FALSE(enabled("Button3"));
    EXPECT_FALSE(enabled("GroupBox3"));
    EXPECT_FALSE(checked("SelectImp"));
    EXPECT_FALSE(checked("FilterYet"));
}

TEST_F(SelectiveImportTest, DoneWithoutNewCardsAsksNothing) {
    select(file());
    // Nothing was imported since Select, so Done asks nothing and leaves the score as it is.
    messages.clear();
    click("ButtDone");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(scoreUpdates, 0);
    EXPECT_FALSE(passTableExists());
}

TEST_F(SelectiveImportTest, NeededCountiesOnlyLeavesOutThoseConfirmedByPaper) {
    select(file(), "SelectNeed");
    EXPECT_EQ(listItems(), QStringList({"MA - ESSEX", "MA - MIDDLESEX"}));
    // Five rows: four MIDDLESEX QSOs and ESSEX. The counties left out of the list are left out of
    // LOG too.
    EXPECT_EQ(f.logRows().size(), 5u);  // KINGS (confirmed) and NOWHERE (unknown) are not read
}

TEST_F(SelectiveImportTest, NoNeededCountyLeavesAnEmptyList) {
    openWindow();
    // The only county, KINGS, is stored as C, so no county is needed.
    takeFile(QString(kHeader) + qso({{"CNTY", "NY,KINGS"}, {"EQSL_QSL_RCVD", "N"}}));
    click("SelectNeed");
    messages.answer(core::mrOk);
    click("Button3");
    EXPECT_EQ(messages.last().text, "No more Counties to import!");
    EXPECT_EQ(messages.last().type, core::mtInformation);
    EXPECT_TRUE(listItems().isEmpty());
    EXPECT_FALSE(enabled("Button5"));
    click("ButtDone");
    EXPECT_FALSE(passTableExists());
}

TEST_F(SelectiveImportTest, AMyPassLeftFromAnEarlierRunIsReplaced) {
    // The leftover table has a column unlike the run's. Four listed counties show the table was
    // made anew.
    f.db().exec("CREATE TABLE MY_PASS (leftover TEXT)");
    f.db().exec("INSERT INTO MY_PASS VALUES ('old')");
    select(file());
    EXPECT_EQ(listItems().size(), 4);
    click("ButtDone");
    EXPECT_FALSE(passTableExists());
}

TEST_F(SelectiveImportTest, AFailedReadingWritesNothingAndDropsMyPass) {
    // Every insert into LOG is refused, so the reading fails at its first QSO.
    f.db().exec("CREATE TRIGGER refuse BEFORE INSERT ON LOG BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    selectFails("the disk is full");
    EXPECT_TRUE(enabled("button4"));
    EXPECT_FALSE(window->importRunning());
}

TEST_F(SelectiveImportTest, AValueCutToItsColumnIsToldAndTheAutomaticImportsReportKept) {
    // An earlier report line, which must survive Select byte for byte.
    const QByteArray earlier = "W1ABC        40   CW      05/01/2024 14.32 - Call missing, \r\n";
    {
        QFile older(f.file("ADIF_IMPORT/Error_Import.txt"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(earlier);
    }
    messages.answer(core::mrOk);
    // The call is 25 characters; the first 20 are "W7AAC/MOBILE/PORTABL".
    select(QString(kHeader) + qso({{"CALL", "W7AAC/MOBILE/PORTABLE/QRP"}, {"QSL_RCVD", "Y"}, {"EQSL_QSL_RCVD", "N"}}) +
           qso({{"CALL", "K1BBB"}}));
    // Read all the same, with the call cut; a box names the call, the date and the field.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().type, core::mtInformation);
    // The call takes a 13-character field ("W1ABC" plus eight spaces). A 25-character call
    // overflows it, so the band follows with no space.
    EXPECT_EQ(messages.last().text, "QSOs stored with values cut to fit their columns: 1\r\r"
                                    "W7AAC/MOBILE/PORTABLE/QRP20   SSB     05/01/2024 14.32 - CALL cut to 20 characters, ");
    EXPECT_EQ(gridCalls(), QStringList({"W7AAC/MOBILE/PORTABL", "K1BBB"}));
    ASSERT_EQ(f.logRows().size(), 2u);
    EXPECT_EQ(f.logRows()[0]["call"], "W7AAC/MOBILE/PORTABL");

    selectCall("W7AAC/MOBILE/PORTABL");
    messages.answer(core::mrOk);
    click("Button5");
    // The cut call is the one imported into the county.
    EXPECT_EQ(f.county("MA", "MIDDLESEX")["call"], "W7AAC/MOBILE/PORTABL");
    // The report of the last automatic import is as that import left it.
    QFile report(f.file("ADIF_IMPORT/Error_Import.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), earlier);
}

// A call whose length cannot be read reads as no call: such a QSO is not stored,
// and is listed as the automatic import lists it.
TEST_F(SelectiveImportTest, AQsoWithoutACallIsNotStoredAndIsListed) {
    messages.answer(core::mrOk);
    // "<CALL:-5>" and "<CALL:5x>" have lengths that cannot be read. Each is followed by a qso()
    // without CALL, so two records come out with no call.
    select(QString(kHeader) + "<CALL:-5>K1ABC" + qso({{"CALL", nullptr}}) + "<CALL:5x>K1ABC" +
           qso({{"CALL", nullptr}, {"QSO_DATE", "20240106"}}) + qso({{"CALL", "K1BBB"}, {"EQSL_QSL_RCVD", "N"}}));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().type, core::mtWarning);
    // QSO_DATE 20240106 is listed as 06/01/2024, day first.
    EXPECT_EQ(messages.last().text, "QSOs of the file not read because a value is missing: 2\r\r"
                                    "             20   SSB     05/01/2024 14.32 - Call missing, \r"
                                    "             20   SSB     06/01/2024 14.32 - Call missing, ");
    EXPECT_EQ(gridCalls(), QStringList({"K1BBB"}));
    ASSERT_EQ(f.logRows().size(), 1u);
    EXPECT_EQ(f.logRows()[0]["call"], "K1BBB");
    QSqlQuery q(f.dm.database());
    // Neither the log nor MY_PASS holds a row with a blank call.
    ASSERT_TRUE(q.exec("SELECT count(*) FROM MY_PASS WHERE trim(call) = ''") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

// Many cut values: the box shows the first of them and counts the rest.
TEST(SelectiveReading, TheNoticeOfCutValuesShowsTheFirstLines) {
    QStringList lines;
    // Two lines more than the notice shows in full.
    for (int i = 1; i <= adif::kShortenedLinesShown + 2; ++i) lines << QStringLiteral("line %1").arg(i);
    const QStringList shown = adif::shortenedValuesNotice(lines).split('\r');
    // The count line, a blank line from the "\r\r", the lines shown, and a closing "... and 2
    // more." make kShortenedLinesShown + 3 parts.
    ASSERT_EQ(shown.size(), adif::kShortenedLinesShown + 3);
    EXPECT_EQ(shown.first(), QStringLiteral("QSOs stored with values cut to fit their columns: %1").arg(lines.size()));
    EXPECT_EQ(shown[2], "line 1");
    EXPECT_EQ(shown[adif::kShortenedLinesShown + 1], QStringLiteral("line %1").arg(adif::kShortenedLinesShown));
    EXPECT_EQ(shown.last(), "... and 2 more.");
    // A single line gets no closing count.
    EXPECT_FALSE(adif::shortenedValuesNotice(lines.mid(0, 1)).contains("more"));
}

// Select never writes the automatic import's report, so a report that cannot be written
// does not stop it.
TEST_F(SelectiveImportTest, AnErrorReportThatCannotBeWrittenDoesNotStopTheReading) {
    // A folder named like the report makes the report impossible to write.
    ASSERT_TRUE(QDir(f.file("ADIF_IMPORT")).mkdir("Error_Import.txt"));
    select(file());
    EXPECT_EQ(listItems().size(), 4);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(QFileInfo(f.file("ADIF_IMPORT/Error_Import.txt")).isDir());
}

TEST(SelectiveReading, AFailureKeepsTheBatchesCommittedBefore) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.db().exec("CREATE TRIGGER refuse BEFORE INSERT ON LOG WHEN NEW.call = 'BOOM'"
                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    f.open();
    adif::SelectiveReadSetup setup;
    setup.db = f.dm.database();
    // Batches of two: K1AAA and K1BBB are committed; K1CCC fails with BOOM in the second batch,
    // and K1DDD is never reached.
    setup.batching.records = 2;
    const QString text = QString(kHeader) + qso({{"CALL", "K1AAA"}}) + qso({{"CALL", "K1BBB"}}) + qso({{"CALL", "K1CCC"}}) +
                         qso({{"CALL", "BOOM"}}) + qso({{"CALL", "K1DDD"}});
    EXPECT_THROW(adif::readIntoPassTable(text.toUtf8(), setup), core::DbError);
    const auto log = f.logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1]["call"].toString(), "K1BBB");
}

TEST(SelectiveReading, ValuesReadAsLatin1AreToldAndInvisibleCharactersDropped) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    adif::SelectiveReadSetup setup;
    setup.db = f.dm.database();
    QStringList latin1;
    setup.latin1 = &latin1;
    // U+202E in the call and U+200F in the name are dropped, giving "K1CBA" and "JOHN".
    const QByteArray text = QByteArray(kHeader) + qso({{"CALL", "K1\u202E" "CBA"}, {"NAME", "JO\u200FHN"}}).toUtf8() +
                            "<CALL:5>K1XYZ<QTH:6>M\xc1LAGA<DXCC:3>291<CNTY:12>MA,MIDDLESEX<BAND:3>20M<MODE:2>CW"
                            "<QSO_DATE:8>20240105<TIME_ON:4>1432<EOR>\n";
    EXPECT_EQ(adif::readIntoPassTable(text, setup), 2);
    const auto log = f.logRows();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["call"].toString(), "K1CBA");
    EXPECT_EQ(log[0]["name"].toString(), "JOHN");
    EXPECT_EQ(log[1]["city"].toString(), "M\u00C1LAGA");
    EXPECT_EQ(latin1, QStringList({"K1XYZ        20   CW      05/01/2024 14.32 - QTH is not UTF-8 text and was read as Latin-1, "}));
    EXPECT_EQ(adif::latin1ValuesNotice(latin1).section('\r', 0, 0),
              "QSOs stored with values that are not UTF-8 text, read as Latin-1: 1");
}

// The file is shortened by another program while its QSOs are read: what was read
// stays, nothing after it is read, and the file tells that it changed.
TEST(SelectiveReading, AFileShortenedWhileItIsReadKeepsWhatWasRead) {
    ImportFixture f;
    f.db().county("MA", "MIDDLESEX");
    f.open();
    QString text = kHeader;
    // Three hundred QSOs with calls K0A to K299A, so the count read can be checked against the
    // last call.
    for (int i = 0; i < 300; ++i) text += qso({{"CALL", qPrintable(QStringLiteral("K%1A").arg(i))}});
    const QString path = f.writeAdif(text);
    const qint64 size = QFileInfo(path).size();
    adif::FileReading reading;
    reading.piece = 1024;
    reading.window = 4096;
    reading.pieceRead = [&](qint64 end) {
        // Once a piece ends past half the file, the file is cut to a quarter of its size, in the
        // middle of the reading.
        if (end > size / 2) QFile::resize(path, size / 4);
    };
    adif::AdifFile file(path, reading);
    adif::SelectiveReadSetup setup;
    setup.db = f.dm.database();
    setup.lines = 1;
    const int written = adif::readIntoPassTable(file, setup);
    EXPECT_TRUE(file.changed());
    // Only the QSOs read before the cut count: more than a third and fewer than two-thirds of the
    // 300.
    EXPECT_GT(written, 100);
    EXPECT_LT(written, 200);
    const auto log = f.logRows();
    ASSERT_EQ(log.size(), size_t(written));
    // The records are stored in file order with no gap, so the last call is K(written−1)A.
    EXPECT_EQ(log.back()["call"].toString(), QStringLiteral("K%1A").arg(written - 1));
}

TEST_F(SelectiveImportTest, ClosingTheWindowDuringTheRoundDropsMyPass) {
    select(file());
    // Closing in the middle of the round drops MY_PASS, just as Done does.
    window->close();
    EXPECT_FALSE(passTableExists());
    EXPECT_EQ(f.logRows().size(), 7u);  // the QSOs read stay in the log
}

}  // namespace
