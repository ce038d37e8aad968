// The import window: its three steps, the file pick, the LoTW tick, the list of cards
// to find started afresh, the extract of the second step, and the automatic import
// run from it.
#include "import_window_fixture.h"

#include "adif/extract_window.h"
#include "adif/import_reports.h"
#include "widgets/contrast.h"
#include "desktop/platform.h"
#include "files/program_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QProgressBar>
#include <QProxyStyle>
#include <QSet>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace adiftest;

const QStringList kQslToFindHeader = {"", " " + QString(57, '-'), " QSL to find", " " + QString(57, '-'), ""};

QColor background(QWidget* w) { return w->palette().color(QPalette::Window); }

TEST_F(ImportWindowTest, OpensAtTheFirstStepWithTheListOfCardsToFindStartedAfresh) {
    QFile old(f.file("QSLToFind.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older list\n");
    old.close();
    openWindow();

    EXPECT_EQ(window->windowTitle(), "Import ADIF");
    EXPECT_EQ(frontPanel(), child("Panstep"));
    EXPECT_TRUE(enabled("GroupBox1"));
    for (const char* locked : {"GroupBox2", "GroupBox3", "PanIncl", "button2", "Button3"}) EXPECT_FALSE(enabled(locked)) << locked;
    EXPECT_EQ(background(child("GroupBox3")), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(checked("eqsl1"));
    EXPECT_FALSE(checked("lotw1"));
    EXPECT_FALSE(child("lotw1")->isVisibleTo(window.get()));
    EXPECT_FALSE(child("PanWait")->isVisible());
    EXPECT_FALSE(child("PrBar1")->isVisible());
    EXPECT_EQ(readLines(f.file("QSLToFind.txt")), kQslToFindHeader);

    // Shown again, the window starts over.
    takeFile(QString(kHeader) + qso());
    QFile more(f.file("QSLToFind.txt"));
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write("   1  K1ABC ...\n");
    more.close();
    window->close();
    window->show();
    EXPECT_EQ(readLines(f.file("QSLToFind.txt")), kQslToFindHeader);
    EXPECT_FALSE(enabled("GroupBox2"));
    EXPECT_TRUE(child<QLineEdit>("EdSelect")->text().isEmpty());
}

TEST_F(ImportWindowTest, TheFirstStepNamesTheRealImportFolder) {
    openWindow();
    auto* label = child<QLabel>("Label5");
    const QString folder = QDir::toNativeSeparators(core::programPath("ADIF_IMPORT"));
    EXPECT_EQ(label->text(), "Put your Adif file in the folder " + folder + " and select it");

    // A folder deep down keeps its start and its own name, and the line still fits.
    const QString saved = core::programFolder();
    const QString deep = saved + "/" + QString(40, 'd') + "/" + QString(40, 'e') + "/" + QString(40, 'f');
    ASSERT_TRUE(QDir().mkpath(deep));
    core::setProgramFolder(deep);
    window->close();
    window->show();
    const QString text = label->text();
    core::setProgramFolder(saved);
    EXPECT_TRUE(text.startsWith("Put your Adif file in the folder " + QDir::toNativeSeparators(saved).left(4))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QDir::separator() + QString("ADIF_IMPORT and select it"))) << text.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width()) << text.toStdString();
}

// The contrast between a check box's or radio button's text, as drawn, and the colour
// around it: the ink farthest from the commonest colour of its text area.
double drawnTextContrast(QWidget* window, QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
    const QRect text = b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
    const QImage shot = window->grab(QRect(b->mapTo(window, text.topLeft()), text.size())).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
    QRgb ground = 0;
    for (auto i = counts.cbegin(); i != counts.cend(); ++i)
        if (i.value() > counts.value(ground)) ground = i.key();
    double best = 1;
    for (auto i = counts.cbegin(); i != counts.cend(); ++i) best = std::max(best, core::contrastRatio(QColor(i.key()), QColor(ground)));
    return best;
}

TEST_F(ImportWindowTest, TheTextsOfLockedStepsAndChoicesCanBeRead) {
    openWindow();
    for (const char* name : {"eqsl1", "FilterYet", "AutoImp"}) {
        auto* b = child<QAbstractButton>(name);
        ASSERT_FALSE(b->isEnabled()) << name;
        EXPECT_GE(drawnTextContrast(window.get(), b), 3.0) << name;
    }
}

TEST_F(ImportWindowTest, OffersLotwOnlyWhileLotwConfirmationsCount) {
    lotwValid = true;
    openWindow();
    EXPECT_TRUE(child("lotw1")->isVisibleTo(window.get()));
    EXPECT_FALSE(checked("lotw1"));
    child<QAbstractButton>("lotw1")->setChecked(true);
    EXPECT_TRUE(messages.shown().empty());

    // Were LoTW not counted, ticking it tells the user what that means.
    lotwValid = false;
    child<QAbstractButton>("lotw1")->setChecked(false);
    messages.answer(core::mrOk);
    child<QAbstractButton>("lotw1")->setChecked(true);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.last().text.startsWith("Score and reports will now calculate also LOTW confirmation, but\r"));
    EXPECT_EQ(messages.last().window, window.get());
}

TEST_F(ImportWindowTest, TakesOnlyAFileThatNamesCountyAndEntity) {
    openWindow();
    click("Button1");  // cancelled
    EXPECT_EQ(dialogFolder, core::programPath("ADIF_IMPORT"));
    EXPECT_FALSE(enabled("GroupBox2"));

    for (const char* record : {"<CALL:4>W1AW<CNTY:5>MA,XX<EOR>", "<CALL:4>W1AW<DXCC:3>291<EOR>"}) {
        SCOPED_TRACE(record);
        chosenFile = f.writeAdif(record);
        messages.answer(core::mrOk);
        click("Button1");
        EXPECT_EQ(messages.last().text, "Tag \"<CNTY\" or \"<DXCC\" is missing.\rYour Logger program did not export all "
                                        "needed information.\rImportation is not possible");
        EXPECT_EQ(messages.last().type, core::mtWarning);
        EXPECT_EQ(messages.last().window, &loggingWindow);
        EXPECT_FALSE(enabled("GroupBox2"));
        EXPECT_TRUE(window->AdifPath.isEmpty());
    }

    // Both tags are looked for in one pass over the file, under the hourglass: each
    // piece is read once, and the last holds a tag cut by the end of the one before.
    QByteArray text = "<call:4>W1AW<dxcc:3>291";
    text += QByteArray(3070 - text.size(), ' ') + "<cnty:5>MA,XX<eor>";
    QFile big(f.writeAdif(QString(), "MyLog.adi"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
    big.write(text);
    big.close();
    chosenFile = big.fileName();
    std::vector<qint64> pieceEnds;
    bool hourglass = true;
    window->fileReading.piece = 256;
    window->fileReading.window = 512;
    window->fileReading.pieceRead = [&](qint64 end) {
        pieceEnds.push_back(end);
        hourglass = hourglass && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    ASSERT_EQ(text.indexOf("<cnty:"), 3070);  // cut by the piece ending at 3072
    click("Button1");
    EXPECT_TRUE(std::is_sorted(pieceEnds.begin(), pieceEnds.end()) &&
                std::adjacent_find(pieceEnds.begin(), pieceEnds.end()) == pieceEnds.end())
        << pieceEnds.size() << " pieces";
    EXPECT_EQ(pieceEnds.back(), text.size());
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->AdifPath, chosenFile);
    EXPECT_EQ(child<QLineEdit>("EdSelect")->text(), "MYLOG.ADI");
    EXPECT_TRUE(enabled("GroupBox2"));
    EXPECT_TRUE(enabled("PanIncl"));
    EXPECT_FALSE(checked("FilterYet"));
    EXPECT_FALSE(checked("FilterDo"));
    EXPECT_FALSE(enabled("GroupBox3"));
}

// What is not a regular file once its links are followed is refused by every step that
// reads the file the user chose, before anything is read from it: a named pipe would
// hold the window until a writer came, a link to /dev/zero would never end.
TEST_F(ImportWindowTest, WhatIsNotARegularFileIsRefusedByEveryStepBeforeItIsRead) {
    openWindow();
    // Makes a thing of that kind at path; returns what the refusal says about it.
    const auto make = [](const QString& path, const QString& kind) -> QString {
        const QByteArray name = QFile::encodeName(path);
        if (kind == "FIFO") {
            EXPECT_EQ(::mkfifo(name.constData(), 0600), 0);
            return "it is a named pipe (FIFO), not a regular file";
        }
        if (kind == "link to /dev/zero") {
            EXPECT_TRUE(QFile::link("/dev/zero", path));
            return "it is a link to /dev/zero, a device, not a regular file";
        }
        if (kind == "folder") {
            EXPECT_TRUE(QDir().mkpath(path));
            return "it is a folder, not a regular file";
        }
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(name.size(), qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(s);
        return "it is a socket, not a regular file";
    };
    const auto remove = [](const QString& path) {
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
        else QFile::remove(path);
    };
    adif::TForm22 extract;
    window->setExtractWindow(&extract);
    for (const QString kind : {"FIFO", "link to /dev/zero", "folder", "socket"}) {
        SCOPED_TRACE(kind.toStdString());
        // The file pick, which looks for the tags.
        chosenFile = f.file("ADIF_IMPORT/other.adi");
        const QString why = make(chosenFile, kind);
        messages.clear();
        messages.answer(core::mrOk);
        click("Button1");
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().text, "Cannot read " + QDir::toNativeSeparators(chosenFile) + ": " + why);
        EXPECT_EQ(messages.last().type, core::mtError);
        EXPECT_TRUE(window->AdifPath.isEmpty());
        remove(chosenFile);

        // A file taken, then replaced by such a thing before the next step reads it.
        takeFile(QString(kHeader) + qso());
        ASSERT_EQ(window->AdifPath, chosenFile);
        ASSERT_TRUE(QFile::remove(chosenFile));
        make(chosenFile, kind);
        const QString refused = "Cannot read " + QDir::toNativeSeparators(chosenFile) + ": " + why;
        messages.clear();
        // The extract, the automatic import and the selective import.
        messages.answer(core::mrOk);
        // The extract window, which shows the refusal while it opens, is closed once it
        // waits for the user: at the second tick that finds it open (the refusal box lets
        // one tick run before the window's own loop does).
        QTimer closer;
        int ticks = 0;
        QObject::connect(&closer, &QTimer::timeout, &extract, [&] {
            if (extract.isVisible() && ++ticks == 2) extract.reject();
        });
        closer.start(10);
        click("FilterDo");
        closer.stop();
        click("FilterYet");
        messages.answer(core::mrOk);
        click("AutoImp");
        click("button2");
        messages.answer(core::mrOk);
        click("SelectImp");
        click("Button3");
        EXPECT_EQ(texts(messages), QStringList({refused, refused, refused}));
        EXPECT_EQ(scoreUpdates, 0);
        EXPECT_EQ(frontPanel(), child("Panstep"));
        EXPECT_TRUE(f.logRows().empty());
        remove(chosenFile);
        window->AdifPath.clear();
    }
}

TEST_F(ImportWindowTest, StepsUnlockTheImportChosen) {
    openWindow();
    takeFile(QString(kHeader) + qso());
    EXPECT_TRUE(enabled("GroupBox3"));
    EXPECT_EQ(background(child("GroupBox3")), window->palette().color(QPalette::Button));

    click("AutoImp");
    EXPECT_TRUE(enabled("button2"));
    EXPECT_FALSE(enabled("Button3"));
    click("SelectImp");
    EXPECT_FALSE(enabled("button2"));
    EXPECT_TRUE(enabled("Button3"));
    click("AutoImp");
    click("SelectNeed");
    EXPECT_FALSE(enabled("button2"));
    EXPECT_TRUE(enabled("Button3"));

    // Pressing "filter now" locks the third step again until an extract exists.
    adif::TForm22 extract;
    window->setExtractWindow(&extract);
    QTimer::singleShot(0, &extract, [&extract] { extract.reject(); });
    click("FilterDo");
    EXPECT_FALSE(enabled("GroupBox3"));
    EXPECT_FALSE(checked("SelectNeed"));
    EXPECT_TRUE(enabled("Button3"));  // the step-2 choices leave the tool bar alone
}

TEST_F(ImportWindowTest, AnExtractMadeInTheSecondStepBecomesTheFileToImport) {
    openWindow();
    chosenFile = f.writeAdif(QString(kHeader) + qso() + qso({{"DXCC", "230"}}), "Mixed.adi");
    click("Button1");
    adif::TForm22 extract;
    window->setExtractWindow(&extract);
    messages.answer(core::mrOk);
    QTimer::singleShot(0, &extract, [&extract] { extract.Button1Click(); });
    click("FilterDo");

    EXPECT_EQ(messages.last().text, "QSOs with USA county stations have been extracted and a file\r" +
                                        QDir::toNativeSeparators(f.file("ADIF_IMPORT/MIXED_USActy.ADI")) + "\rhas been created");
    EXPECT_EQ(messages.last().window, &extract);
    EXPECT_EQ(child<QLineEdit>("EdSelect")->text(), "MIXED_USActy.ADI");
    EXPECT_EQ(window->AdifPath, f.file("ADIF_IMPORT/MIXED_USActy.ADI"));
    EXPECT_TRUE(QFile::exists(window->AdifPath));
    EXPECT_TRUE(enabled("GroupBox3"));

    // An extract picked in the first step opens the third step even when no new one is made.
    chosenFile = window->AdifPath;
    click("Button1");
    QTimer::singleShot(0, &extract, [&extract] { extract.reject(); });
    click("FilterDo");
    EXPECT_TRUE(enabled("GroupBox3"));
}

TEST_F(ImportWindowTest, ClosingLetsTheLoggingWindowGiveBackItsCommands) {
    openWindow();
    EXPECT_TRUE(events.isEmpty());
    click("button4");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(events, QStringList({"commands"}));
}

TEST_F(ImportWindowTest, AutomaticImportRunsWithTheTicksAndEndsWithSummaryScoresAndReports) {
    f.db().county("MA", "MIDDLESEX").county("MA", "ESSEX");
    lotwValid = true;
    openWindow();
    QStringList opened;
    core::setShellOpenHandler([&opened](const QString& target) {
        opened << target;
        return true;
    });
    child<QAbstractButton>("lotw1")->setChecked(true);
    takeFile(QString(kHeader) + qso({{"QSL_RCVD", "Y"}, {"EQSL_QSL_RCVD", "N"}}) +
             qso({{"CALL", "K1XYZ"}, {"CNTY", "MA,ESSEX"}, {"EQSL_QSL_RCVD", "Y"}}) + qso({{"CALL", nullptr}}));
    click("AutoImp");

    messages.answer(core::mrOk).answer(core::mrOk).answer(core::mrYes).answer(core::mrNo);
    click("button2");
    core::setShellOpenHandler({});

    adif::ImportCounters expected;
    expected.modified = 2;
    expected.errors = 1;
    expected.confirmed = 2;
    expected.found = 2;
    EXPECT_EQ(texts(messages),
              QStringList({adif::missingTagWarning(adif::ConfirmationSource::Lotw), adif::importSummaryText(expected),
                           "Do you like to open the file Error_Import.txt now?",
                           "Do you like to open the file QSLToFind.txt now?"}));
    EXPECT_EQ(messages.shown()[0].window, &loggingWindow);
    EXPECT_EQ(messages.shown()[1].window, window.get());
    EXPECT_EQ(messages.shown()[2].defaultButton, core::mbNo);
    EXPECT_FALSE(checked("lotw1"));
    EXPECT_TRUE(checked("eqsl1"));
    EXPECT_EQ(opened, QStringList({adif::errorReportPath()}));
    EXPECT_EQ(events, QStringList({"score", "hide scores"}));
    EXPECT_EQ(f.county("MA", "ESSEX")["eqsl"], "X");
    EXPECT_EQ(readLines(f.file("QSLToFind.txt")).size(), 7);
    EXPECT_EQ(window->statusText(1), " 2 records modified");
    EXPECT_EQ(window->statusText(2), " 2 modified to confirmed");

    EXPECT_EQ(frontPanel(), child("Panstep"));
    EXPECT_TRUE(enabled("ToolBar1"));
    EXPECT_FALSE(child("PrBar1")->isVisible());
    EXPECT_FALSE(child("PanWait")->isVisible());
    EXPECT_FALSE(window->importRunning());
}

TEST_F(ImportWindowTest, AutomaticImportWithoutErrorsOrCardsAsksNothingMore) {
    f.db().county("MA", "MIDDLESEX");
    openWindow();
    takeFile(QString(kHeader) + qso({{"EQSL_QSL_RCVD", "N"}}));
    click("AutoImp");
    messages.answer(core::mrOk);
    click("button2");
    adif::ImportCounters expected;
    expected.modified = 1;
    EXPECT_EQ(texts(messages), QStringList({adif::importSummaryText(expected)}));
    EXPECT_EQ(scoreUpdates, 1);
}

TEST_F(ImportWindowTest, AFailedAutomaticImportLeavesTheWindowUsable) {
    openWindow();
    takeFile(QString(kHeader) + qso());
    click("AutoImp");
    ASSERT_TRUE(QFile::remove(chosenFile));
    messages.answer(core::mrOk);
    click("button2");
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_TRUE(messages.last().text.startsWith("Cannot read"));
    EXPECT_EQ(scoreUpdates, 0);
    EXPECT_EQ(frontPanel(), child("Panstep"));
    EXPECT_TRUE(enabled("ToolBar1"));
    EXPECT_FALSE(window->importRunning());
    click("button4");
    EXPECT_FALSE(window->isVisible());
}

// The database refuses a write: the box gives its reason, without the statement, and
// what was kept; the status bar counts only what was kept.
TEST_F(ImportWindowTest, AnImportTheDatabaseRefusesSaysWhyAndWhatWasKept) {
    f.db().county("MA", "MIDDLESEX");
    f.db().exec("CREATE TRIGGER refuse BEFORE INSERT ON LOG WHEN NEW.call = 'BOOM'"
                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    openWindow();
    takeFile(QString(kHeader) + qso() + qso({{"CALL", "BOOM"}}));
    click("AutoImp");
    child<QCheckBox>("eqsl1")->setChecked(false);
    messages.answer(core::mrOk);
    click("button2");
    EXPECT_EQ(texts(messages), QStringList({"database or disk is full\rNone of the file's records were imported."}));
    EXPECT_EQ(messages.last().type, core::mtError);
    EXPECT_EQ(window->statusText(1), "");
    EXPECT_EQ(window->statusText(2), "");
    EXPECT_EQ(scoreUpdates, 0);
    EXPECT_TRUE(f.logRows().empty());
    EXPECT_EQ(frontPanel(), child("Panstep"));
    EXPECT_TRUE(enabled("ToolBar1"));
}

// The style keeps a picture of each grid title, found again by the palette it is painted
// with: the titles are painted with the same palettes at every repaint and at every opening
// of the window, so that a session of imports adds no pictures.
class TitlePalettes : public QProxyStyle {
public:
    explicit TitlePalettes(QSet<qint64>* keys) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), keys_(keys) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override {
        if (element == CE_HeaderSection) keys_->insert(option->palette.cacheKey());
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    QSet<qint64>* keys_;
};

// The application's style for the time of a test.
struct StyleForTest {
    explicit StyleForTest(QStyle* style) : previous(QApplication::style()->name()) { QApplication::setStyle(style); }
    ~StyleForTest() { QApplication::setStyle(previous); }
    QString previous;
};

TEST_F(ImportWindowTest, GridTitlesArePaintedWithTheSamePalettesEveryTime) {
    QSet<qint64> keys;
    const StyleForTest style(new TitlePalettes(&keys));
    openWindow();
    const char* const grids[] = {"DBGrid1", "dblog", "DBGrid2", "DBGrid3"};
    const auto paintGrids = [&] {
        for (const char* name : grids) child(name)->grab();
    };
    paintGrids();
    const QSet<qint64> first = keys;
    paintGrids();
    window->close();
    window->show();
    paintGrids();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(keys, first);
    // The titles keep their colour through the window's style sheets.
    for (const char* name : grids)
        for (const QHeaderView* header : {child<QTableView>(name)->horizontalHeader(), child<QTableView>(name)->verticalHeader()})
            EXPECT_EQ(header->palette().color(QPalette::Button), QColor(0xC9, 0xC8, 0xAB)) << name;
}

TEST_F(ImportWindowTest, OpensCentredJustBelowTheLoggingWindowAndAlwaysOnTheScreen) {
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    QWidget& logging = loggingWindow;  // skinned, as the real one: no frame of the window manager's
    logging.setWindowFlag(Qt::FramelessWindowHint);
    logging.setGeometry(20, 20, 888, 672);
    logging.show();
    openWindow();
    const QRect placed = window->frameGeometry();
    EXPECT_EQ(placed.left(), 20 + (888 - placed.width()) / 2);
    EXPECT_EQ(placed.top(), 20 + (672 - placed.height()) / 2 + 15);

    // Wherever the user has put the logging window, partly off the screen included, the
    // import window opens on the screen.
    for (const QPoint& at : {QPoint(available.right() - 300, available.bottom() - 200), QPoint(-700, -600),
                             QPoint(available.left() - 600, available.bottom() - 300)}) {
        window->close();
        logging.move(at);
        window->show();
        EXPECT_TRUE(available.contains(window->frameGeometry()))
            << at.x() << "," << at.y() << " gives " << window->frameGeometry().x() << "," << window->frameGeometry().y();
    }
}

}  // namespace
