#include "countydb/bands.h"
#include "connection/database.h"
#include "countydb/data_module.h"
#include "widgets/functions.h"
#include "desktop/platform.h"
#include "support/fake_desktop.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QFile>
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QWindow>
#include <QUrl>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(Bands, BandaToMhzAndBack) {
    const std::vector<std::pair<const char*, const char*>> toMhz = {
        {"160", "1,8"}, {"80", "3,5"}, {"10", "28"}, {"30", "10"}, {"1", "1"}, {"2", "144"},
        {"19", ""},     {"", ""},      {"abc", ""},  {"7.5", ""},
    };
    for (const auto& [in, out] : toMhz) EXPECT_EQ(core::BandaToMhz(in), QString(out)) << in;
    const std::vector<std::pair<const char*, const char*>> toBand = {
        {"3.5", "80"}, {"1.8", "160"}, {"29", "10"}, {"146", "2"}, {"10", "30"}, {"5", ""}, {"14.070", ""}, {"x", ""},
    };
    for (const auto& [in, out] : toBand) EXPECT_EQ(core::MhzToBanda(in), QString(out)) << in;
}

TEST(Functions, AlaskaDistrictOf) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Prince of Wales-Hyder", "FIRST SOUTHEASTERN"}, {"prince of wales", "FIRST SOUTHEASTERN"},
        {"Wade Hampton", "SECOND NORTHWEST"},            {"Fairbanks North Star", "FOURTH CENTRAL"},
        {"Lake and Peninsula", "THIRD SOUTHCENTRAL"},    {"Wales Nome", "SECOND NORTHWEST"},
        {"Kusilvak", ""},                                {"", ""},
        {"FIRST SOUTHEASTERN", "FIRST SOUTHEASTERN"},    {"second northwest", "SECOND NORTHWEST"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(core::AlaskaDistrictOf(in), QString(out)) << in;
}

TEST(Functions, ProperCase) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ST. LOUIS CITY", "St. Louis City"}, {"PRINCE GEORGE'S", "Prince George'S"}, {"miami-dade", "Miami-dade"},
        {"A,B", "A,B"},                       {"", ""},                               {"o'neil smith", "O'Neil Smith"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(core::ProperCase(in), QString(out)) << in;
}

TEST(Functions, AutoCompleteLookup) {
    const QStringList calls = {"-----", "AB1C", "K1ABC", "K1XYZ", "K2AA", "W1AW"};
    struct Case {
        const char* typed;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"K1", "K1ABC"}, {"k1x", "K1XYZ"}, {"K2", "K2AA"}, {"W", "W1AW"}, {"ZZ", ""}}) {
        QString result = "old";
        core::AutoCompleteLookup(calls, c.typed, 0, false, result);
        EXPECT_EQ(result, QString(c.expected)) << c.typed;
    }
    QString untouched = "old";
    core::AutoCompleteLookup(calls, "K", 1, false, untouched);
    EXPECT_EQ(untouched, "old");
}

TEST(Functions, FindAllListsMatchingEntriesWithoutRegardToCase) {
    testsupport::TempProgramFolder folder;
    for (const char* name : {"NY.bmp", "conf.BMP", "notes.txt"}) {
        QFile f(folder.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(folder.file("old.bmp")));
    QStringList files;
    core::FindAll(folder.file("*.bmp"), core::faFiles, files);
    files.sort();
    EXPECT_EQ(files, QStringList({"NY.bmp", "conf.BMP"}));
    QStringList all;
    core::FindAll(folder.file("*.bmp"), core::faAnyFile, all);
    all.sort();
    EXPECT_EQ(all, QStringList({"NY.bmp", "conf.BMP", "old.bmp"}));
    QStringList none;
    core::FindAll(folder.file("*.adi"), core::faAnyFile, none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(Functions, CentringKeepsNegativeOffsets) {
    const core::Placement p = core::centredOver(100, 50, 200, 100, 301, 41);
    EXPECT_EQ(p.left, 100 + (200 - 301) / 2);  // -50: truncated toward zero
    EXPECT_EQ(p.left, 50);
    EXPECT_EQ(p.top, 50 + 29);
}

TEST(Platform, AWindowIsKeptInsideTheAvailableAreaMovedAsLittleAsItTakes) {
    const QRect area(0, 30, 1366, 738);  // a panel across the top of a 1366 x 768 screen
    struct Case {
        QRect frame;
        QPoint expected;
    };
    const std::vector<Case> cases = {
        {{159, 133, 610, 475}, {159, 133}},    // inside: where it was put
        {{0, 30, 1366, 738}, {0, 30}},         // just as large as the area
        {{-284, -202, 610, 475}, {0, 30}},     // off the top-left corner
        {{1000, 100, 610, 475}, {756, 100}},   // off the right edge only
        {{300, 700, 610, 475}, {300, 293}},    // off the bottom edge only
        {{1200, 600, 610, 475}, {756, 293}},   // off the bottom-right corner
        {{-50, -50, 2000, 1000}, {0, 30}},     // larger than the area: its corner on it
    };
    for (const Case& c : cases) EXPECT_EQ(core::keptInside(c.frame, area), c.expected) << c.frame.x() << "," << c.frame.y();
    // A second screen beside the first.
    EXPECT_EQ(core::keptInside({3300, 10, 610, 475}, QRect(1366, 0, 1920, 1080)), QPoint(2676, 10));
}

// Where other programs' windows cannot be reached, our own windows are searched, moved and closed.
TEST(Functions, OurOwnWindowsAreFoundMovedAndClosedByTitle) {
    QWidget w;
    w.setWindowTitle("Alaska Counties list");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_NE(core::FindWindowByTitle("counties LIST"), 0u);
    EXPECT_EQ(core::FindWindowByTitle("no such window"), 0u);
    const int screenWidth = w.screen()->geometry().width();
    core::MoveWindowByTitle("counties list", 300, 40, 200);
    EXPECT_EQ(core::outerGeometry(&w), QRect(screenWidth - 320, 40, 300, 200));
    core::CloseWindowByTitle("ALASKA counties");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
}

// The search walks the windows in the window manager's order, each time after a pause,
// as often as the caller allows; only the window found is moved or closed.
TEST(Functions, WindowsAreSearchedByTitleMovedAndClosed) {
    testsupport::FakeDesktop desktop;
    const std::size_t mail = desktop.open("Inbox - Mozilla Firefox");
    const std::size_t ie = desktop.open("Start - Internet Explorer");
    const QRect mailFrame = desktop.windows[mail].frame;

    // The page's window shows only before the third search.
    std::size_t page = 0;
    desktop.beforeSearch = [&](int search) {
        if (search == 3) page = desktop.open("Alaska Judicial Districts - Chromium");
    };
    QElapsedTimer clock;
    clock.start();
    core::MoveWindowByTitle("ALASKA JUDICIAL", 1030, 26, 730);
    EXPECT_GE(clock.elapsed(), 3 * 300 - 10);  // each search waits 300 ms first
    EXPECT_EQ(desktop.searches, 3);
    ASSERT_EQ(page, 2u);
    EXPECT_EQ(desktop.windows[page].frame, QRect(1366 - 1030 - 20, 26, 1030, 730));
    EXPECT_EQ(desktop.windows[mail].frame, mailFrame);

    // The first window in the manager's order whose title holds the text, in any case.
    const std::size_t second = desktop.open("alaska judicial (2) - Chromium");
    desktop.beforeSearch = {};
    EXPECT_EQ(core::FindWindowByTitle("alaska JUDICIAL"), page + 1);
    core::CloseWindowByTitle("Alaska Judicial");
    EXPECT_FALSE(desktop.windows[page].open);
    EXPECT_TRUE(desktop.windows[second].open);
    EXPECT_TRUE(desktop.windows[mail].open);
    EXPECT_TRUE(desktop.windows[ie].open);

    // A window that never shows: 16 searches, nothing moved.
    desktop.searches = 0;
    std::vector<QRect> frames;
    for (const auto& w : desktop.windows) frames.push_back(w.frame);
    core::MoveWindowByTitle("NACo County", 700, 30, 500);
    EXPECT_EQ(desktop.searches, 16);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(desktop.windows[i].frame, frames[i]);
}

// Stands in for the user's programs: records what the desktop is asked to open.
class DesktopPrograms : public QObject {
    Q_OBJECT
public:
    DesktopPrograms() {
        for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopPrograms() override {
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    Q_INVOKABLE void open(const QUrl& url) { opened << url; }
    QList<QUrl> opened;

private:
    static constexpr const char* kSchemes[] = {"file", "https", "mailto"};
};

TEST(Platform, ShellOpenRefusesAMissingFileAndWhatIsNoAddress) {
    testsupport::TempProgramFolder folder;
    DesktopPrograms programs;
    QFile help(folder.file("Manuvel.PDF"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    EXPECT_TRUE(core::shellOpen(folder.file("Manuvel.PDF")));
    EXPECT_TRUE(core::shellOpen("https://example.org/page.html"));
    EXPECT_TRUE(core::shellOpen("mailto:someone@example.org?subject=Da%20K1ABC"));
    // A file: address opens the file it names, only where it exists.
    EXPECT_TRUE(core::shellOpen(QUrl::fromLocalFile(folder.file("Manuvel.PDF")).toString()));
    EXPECT_FALSE(core::shellOpen(QUrl::fromLocalFile(folder.file("AlaskaJudicial.html")).toString()));
    EXPECT_FALSE(core::shellOpen(folder.file("QSLToFind.txt")));
    EXPECT_FALSE(core::shellOpen("no such place"));
    EXPECT_EQ(programs.opened, QList<QUrl>({QUrl::fromLocalFile(folder.file("Manuvel.PDF")), QUrl("https://example.org/page.html"),
                                            QUrl("mailto:someone@example.org?subject=Da%20K1ABC"),
                                            QUrl::fromLocalFile(folder.file("Manuvel.PDF"))}));
}

TEST(Functions, TableExists) {
    testsupport::TempProgramFolder folder;
    testsupport::FixtureDb f(folder.file("county.db"));
    EXPECT_TRUE(core::TableExists(f.db(), "county"));
    EXPECT_TRUE(core::TableExists(f.db(), "Log"));
    EXPECT_FALSE(core::TableExists(f.db(), "MY_PASS"));
    EXPECT_FALSE(core::TableExists(f.db(), "sqlite_master"));
}

}  // namespace

namespace {

// The real dialog: answered by clicking the button of a given name once it is up.
int answerRealDialog(const core::TMsgDlgButtons& buttons, core::TMsgDlgBtn defaultButton, const char* press,
                     QWidget* window, QString* defaultName, QPoint* position) {
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* mb = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(mb, nullptr);
        *defaultName = mb->defaultButton() ? mb->defaultButton()->objectName() : QString();
        *position = box->pos();
        box->findChild<QAbstractButton*>(press)->click();
    });
    return core::MessageDlgCentered("Text", core::mtConfirmation, buttons, defaultButton, 0, window);
}

TEST(MessageDialog, RealDialogHasItsDefaultButtonAndReturnsThePressedOne) {
    QWidget window;
    window.setGeometry(300, 200, 100, 60);
    window.show();
    QString defaultName;
    QPoint position;
    EXPECT_EQ(answerRealDialog({core::mbYes, core::mbNo}, core::mbNo, "Yes", &window, &defaultName, &position), core::mrYes);
    EXPECT_EQ(defaultName, "No");
    EXPECT_LT(position.x(), 300) << "a dialog wider than the window starts left of it";
    EXPECT_EQ(answerRealDialog({core::mbYes, core::mbCancel}, core::mbNo, "Cancel", &window, &defaultName, &position), core::mrCancel);
    EXPECT_EQ(defaultName, "") << "a default that is not among the buttons is not set";
}

// Where the real box stands once it is up, for a text and a window.
QRect realBoxGeometry(const QString& text, QWidget* window) {
    QRect geometry;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        geometry = box->frameGeometry();
        box->findChild<QAbstractButton*>("OK")->click();
    });
    core::MessageDlgCentered(text, core::mtInformation, {core::mbOK}, core::mbOK, 0, window);
    return geometry;
}

TEST(MessageDialog, RealBoxOpensOnTheScreenWhereverItsWindowIs) {
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.show();
    // Where the user may have put the window: partly off each corner, or larger than the
    // screen; a box centred over it would open off the screen.
    const std::vector<QRect> places = {
        {available.left() - 600, available.top() - 500, 888, 672},
        {available.right() - 200, available.bottom() - 100, 888, 672},
        {available.left() - 300, available.bottom() - 150, 888, 672},
        {available.left(), available.top(), available.width() * 2, available.height() * 2},
    };
    for (const QRect& place : places) {
        window.setGeometry(place);
        const QRect box = realBoxGeometry("Did you copy your Adif file in the folder ..\\ADIF_IMPORT?", &window);
        EXPECT_TRUE(available.contains(box)) << place.x() << "," << place.y() << " gives " << box.x() << "," << box.y();
    }
}

TEST(MessageDialog, RealDialogStandsCentredOverItsWindow) {
    QWidget window;
    window.setGeometry(400, 300, 617, 425);
    window.show();
    // A long line: the box is only as wide as it will be once it has broken the text.
    const QString text = "QSOs with USA county stations have been extracted and a file ..\\ADIF_IMPORT\\"
                         "A_VERY_LONG_LOG_FILE_NAME_USActy.ADI has been created";
    const QRect box = realBoxGeometry(text, &window);
    EXPECT_NEAR(box.center().x(), window.frameGeometry().center().x(), 1);
    EXPECT_NEAR(box.center().y(), window.frameGeometry().center().y(), 1);

    // A window that is not on the screen gives way to the one the user works in.
    QWidget hidden;
    hidden.setGeometry(0, 0, 100, 100);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QRect other = realBoxGeometry("Text", &hidden);
    EXPECT_NEAR(other.center().x(), window.frameGeometry().center().x(), 1);
}

// What the real box asks of the window system while it is up: its owner, whether it
// stays on top, and where it stands.
struct BoxSeen {
    QWidget* owner = nullptr;
    QWindow* transientParent = nullptr;
    bool staysOnTop = false;
    QRect geometry;
};

BoxSeen realBox(QWidget* window) {
    BoxSeen seen;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        seen = {box->parentWidget(), box->windowHandle()->transientParent(),
                bool(box->windowFlags() & Qt::WindowStaysOnTopHint), box->frameGeometry()};
        box->findChild<QAbstractButton*>("OK")->click();
    });
    core::MessageDlgCentered("ZIP code must be 5 digits long!", core::mtWarning, {core::mbOK}, core::mbOK, 0, window);
    return seen;
}

TEST(MessageDialog, RealBoxStandsInFrontOfOurWindowsThatStayOnTop) {
    QWidget main;
    main.setGeometry(400, 300, 617, 425);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // A small window of ours kept on top, as the ZIP search or the state map.
    QWidget onTop(&main, Qt::Dialog | Qt::WindowStaysOnTopHint);
    onTop.setGeometry(540, 450, 340, 64);
    const QPoint mainCentre = main.frameGeometry().center();

    // None shows: the box is an ordinary one of the window it is centred over.
    BoxSeen seen = realBox(&main);
    EXPECT_EQ(seen.owner, &main);
    EXPECT_FALSE(seen.staysOnTop);

    // The one on top is active and the box is centred over the window beneath it: the
    // box belongs to the one on top and stays on top, still centred where it was.
    onTop.show();
    onTop.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&onTop));
    seen = realBox(&main);
    EXPECT_EQ(seen.owner, &onTop);
    EXPECT_EQ(seen.transientParent, onTop.windowHandle());
    EXPECT_TRUE(seen.staysOnTop);
    EXPECT_NEAR(seen.geometry.center().x(), mainCentre.x(), 1);
    EXPECT_NEAR(seen.geometry.center().y(), mainCentre.y(), 1);

    // It shows beside the active window: the box of that window stays on top as well.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    seen = realBox(&main);
    EXPECT_EQ(seen.owner, &main);
    EXPECT_TRUE(seen.staysOnTop);
}

// A desktop style that leaves a message box's text to be read only.
class ReadOnlyMessageStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_MessageBox_TextInteractionFlags) return Qt::LinksAccessibleByMouse;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

TEST(MessageDialog, RealBoxTextCanBeSelectedAndCopiedWhateverTheStyle) {
    const QString styleName = QApplication::style()->name();
    QApplication::setStyle(new ReadOnlyMessageStyle(styleName));
    QWidget window;
    window.show();
    const QString path = QDir::toNativeSeparators(QDir::tempPath() + "/Manuvel.PDF");
    QString shown;
    bool selectable = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        shown = label->text();
        selectable = label->textInteractionFlags() & Qt::TextSelectableByMouse;
        box->findChild<QAbstractButton*>("OK")->click();
    });
    core::MessageDlgCentered("The desktop could not open\r" + path, core::mtWarning, {core::mbOK}, core::mbOK, 0, &window);
    QApplication::setStyle(styleName);
    EXPECT_EQ(shown, "The desktop could not open\n" + path);
    EXPECT_TRUE(selectable);
}

}  // namespace

#include "functions_test.moc"
