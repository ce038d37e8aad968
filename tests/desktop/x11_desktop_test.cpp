// The reference pages' browser windows on a real X11 desktop: an X server of the test's
// own (Xvfb) with a window manager (openbox), and windows of other programs titled like
// the pages. The page's window is found by its title, placed where the window it
// belongs to asks, and closed with that window alone.
#include "adif/alaska_window.h"
#include "desktop/desktop_windows.h"
#include "widgets/functions.h"
#include "desktop/platform.h"
#include "startwindows/start_window.h"
#include "online/busy_cursor.h"
#include "online/county_info_page.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kTimeoutMs = 10000;

// Waits, with the event loop running, until done() holds or the time is up.
template <typename Done>
bool waitFor(Done done, int ms = kTimeoutMs) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    return true;
}

template <typename T>
std::unique_ptr<T, decltype(&std::free)> reply(T* r) {
    return {r, &std::free};
}

// The test's own look at the X server, apart from the program's.
class XLook {
public:
    explicit XLook(const QByteArray& display) : c_(xcb_connect(display.constData(), nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XLook() { xcb_disconnect(c_); }
    bool ok() const { return !xcb_connection_has_error(c_); }

    xcb_atom_t atom(const char* name) {
        auto r = reply(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    std::vector<uint32_t> property(xcb_window_t w, const char* name) {
        auto r = reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                              nullptr));
        if (!r || r->format != 32) return {};
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
        return std::vector<uint32_t>(v, v + xcb_get_property_value_length(r.get()) / 4);
    }
    bool windowManagerRunning() { return !property(root_, "_NET_SUPPORTING_WM_CHECK").empty(); }
    xcb_window_t activeWindow() {
        const auto v = property(root_, "_NET_ACTIVE_WINDOW");
        return v.empty() ? 0 : v[0];
    }
    bool maximized(xcb_window_t w) {
        const auto states = property(w, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), atom("_NET_WM_STATE_MAXIMIZED_HORZ")) != states.end();
    }
    bool keptAbove(xcb_window_t w) {
        const auto states = property(w, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), atom("_NET_WM_STATE_ABOVE")) != states.end();
    }
    // Where the window stands with the manager's frame: the frame window, the root's child.
    QRect frame(xcb_window_t w) {
        for (;;) {
            auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
            if (!tree) return {};
            if (tree->parent == root_ || tree->parent == tree->root) break;
            w = tree->parent;
        }
        auto g = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
        if (!g) return {};
        return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

// A window of another program, titled as the test says.
class OtherProgramWindow {
public:
    explicit OtherProgramWindow(const QByteArray& display) { env_.insert("DISPLAY", QString::fromLatin1(display)); }
    ~OtherProgramWindow() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kTimeoutMs);
        }
    }
    void open(const QString& title, bool wmNameOnly = false, bool maximized = false) {
        process_.setProcessEnvironment(env_);
        QStringList args;
        if (wmNameOnly) args << "--wm-name-only";
        if (maximized) args << "--maximized";
        process_.start(QStringLiteral(TITLE_WINDOW_PATH), args << title);
    }
    // The window's id, once the program has shown it.
    xcb_window_t id() {
        if (!id_ && waitFor([this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }))
            id_ = process_.readLine().trimmed().toUInt();
        return id_;
    }
    bool running() const { return process_.state() == QProcess::Running; }
    // True when the program ended because its window was asked to close.
    bool closed() {
        return waitFor([this] { return process_.state() == QProcess::NotRunning; }) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

private:
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    QProcess process_;
    xcb_window_t id_ = 0;
};

class X11Desktop : public ::testing::Test {
protected:
    // One X server and window manager for the suite, stopped by their process ids.
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
        server_ = new QProcess;
        server_->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp"});
        if (!waitFor([] { return server_->canReadLine() || server_->state() == QProcess::NotRunning; })) return;
        const QByteArray number = server_->readLine().trimmed();
        if (number.isEmpty()) return;
        display_ = ":" + number;
        manager_ = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display_));
        manager_->setProcessEnvironment(env);
        // The manager takes in windows mapped only once it has started: it says when.
        manager_->start("openbox", {"--sm-disable", "--startup", "echo started"});
        QByteArray said;
        managerStarted_ = waitFor([&] { return said.append(manager_->readAllStandardOutput()).contains("started"); });
    }
    static void TearDownTestSuite() {
        for (QProcess* p : {manager_, server_}) {
            if (!p) continue;
            p->terminate();
            if (!p->waitForFinished(kTimeoutMs)) p->kill();
            p->waitForFinished(kTimeoutMs);
            delete p;
        }
        manager_ = server_ = nullptr;
        display_.clear();
        managerStarted_ = false;
    }

    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display_.isEmpty()) << "Xvfb did not start";
        look = std::make_unique<XLook>(display_);
        ASSERT_TRUE(look->ok());
        ASSERT_TRUE(managerStarted_ && look->windowManagerRunning()) << "openbox did not start";
        desktop = core::connectX11Desktop(display_);
        ASSERT_TRUE(desktop);
        core::setDesktopWindows(desktop.get());
        core::TForm1::internetTest() = [] { return true; };
    }
    void TearDown() override {
        core::setDesktopWindows(nullptr);
        core::setShellOpenHandler({});
        core::TForm1::internetTest() = {};
    }

    // Waits until the window's frame stands at expected.
    ::testing::AssertionResult placedAt(xcb_window_t id, const QRect& expected) {
        if (waitFor([&] { return look->frame(id) == expected; })) return ::testing::AssertionSuccess();
        const QRect f = look->frame(id);
        return ::testing::AssertionFailure() << "the frame stands at " << f.x() << "," << f.y() << " " << f.width() << "x"
                                             << f.height();
    }

    // Opens a window of another program and waits until the window manager lists it.
    void openManaged(OtherProgramWindow& w, const QString& title) {
        w.open(title);
        const xcb_window_t id = w.id();
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(waitFor([&] { return listed(id); })) << title.toStdString();
        ASSERT_TRUE(waitFor([&] { return look->frame(id).isValid(); }));
    }
    bool listed(xcb_window_t id) {
        for (const auto& e : desktop->topLevelWindows())
            if (e.window == id) return true;
        return false;
    }

    static inline QProcess* server_ = nullptr;
    static inline QProcess* manager_ = nullptr;
    static inline QByteArray display_;
    static inline bool managerStarted_ = false;

    std::unique_ptr<XLook> look;
    std::unique_ptr<core::DesktopWindows> desktop;
};

TEST_F(X11Desktop, AlaskaPageIsPlacedBesideTheListAndClosedWithItAlone) {
    OtherProgramWindow mail(display_), other(display_), page(display_);
    openManaged(mail, "Inbox - Mozilla Firefox");
    openManaged(other, "Start page - Internet Explorer");
    const QRect mailFrame = look->frame(mail.id());

    adif::TForm25 form;
    form.move(40, 26);
    form.show();
    // The browser shows the page's window a moment after it was asked: the search waits for it.
    form.openReferencePage = [&] {
        page.open("Alaska Judicial Districts and Boroughs - Chromium");
        return true;
    };
    form.Button2Click();
    ASSERT_NE(page.id(), 0u);
    const QRect expected(1366 - 1030 - 20, form.y(), 1030, 730);
    EXPECT_TRUE(placedAt(page.id(), expected));

    form.Button1Click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(page.closed());
    // The user's other browser windows stay open, where they were.
    QTest::qWait(500);
    EXPECT_TRUE(mail.running());
    EXPECT_TRUE(other.running());
    EXPECT_TRUE(listed(mail.id()));
    EXPECT_TRUE(listed(other.id()));
    EXPECT_EQ(look->frame(mail.id()), mailFrame);

    // Closed again without a page: nothing else closes.
    form.show();
    form.Button1Click();
    QTest::qWait(500);
    EXPECT_TRUE(mail.running());
    EXPECT_TRUE(other.running());
}

// Browsers often open their window maximized: the page's window is restored and placed
// beside the list all the same.
TEST_F(X11Desktop, AMaximizedPageWindowIsPlacedBesideTheList) {
    OtherProgramWindow other(display_), page(display_);
    other.open("Inbox - Mozilla Firefox", false, true);
    ASSERT_NE(other.id(), 0u);
    ASSERT_TRUE(waitFor([&] { return look->maximized(other.id()) && look->frame(other.id()).width() == 1366; }))
        << "the window manager does not maximize a window that asks for it";

    adif::TForm25 form;
    form.move(40, 26);
    form.show();
    form.openReferencePage = [&] {
        page.open("Alaska Judicial Districts and Boroughs - Mozilla Firefox", false, true);
        return true;
    };
    form.Button2Click();
    ASSERT_NE(page.id(), 0u);
    const QRect expected(1366 - 1030 - 20, form.y(), 1030, 730);
    EXPECT_TRUE(placedAt(page.id(), expected));
    EXPECT_FALSE(look->maximized(page.id()));
    EXPECT_TRUE(look->maximized(other.id()));

    form.Button1Click();
    EXPECT_TRUE(page.closed());
    EXPECT_TRUE(other.running());
}

TEST_F(X11Desktop, CountyInformationPageIsPlacedOnTopAtTheScreensRight) {
    // An older program's window, named by WM_NAME alone, is found as well.
    for (const bool wmNameOnly : {false, true}) {
        SCOPED_TRACE(wmNameOnly ? "WM_NAME" : "_NET_WM_NAME");
        OtherProgramWindow page(display_);
        core::setShellOpenHandler([&](const QString&) {
            page.open("NACo County Explorer - Chromium", wmNameOnly);
            return true;
        });
        QWidget window;
        EXPECT_TRUE(online::OpenCountyInformationPage(&window, [] { return true; }, true));
        EXPECT_FALSE(online::HourglassShown());
        ASSERT_NE(page.id(), 0u);
        EXPECT_TRUE(waitFor([&] { return look->frame(page.id()) == QRect(1366 - 720, 30, 700, 500); }))
            << look->frame(page.id()).x() << "," << look->frame(page.id()).y();
        EXPECT_TRUE(waitFor([&] { return look->keptAbove(page.id()); }));
        EXPECT_TRUE(waitFor([&] { return look->activeWindow() == page.id(); }));

        core::CloseWindowByTitle("naco county");
        EXPECT_TRUE(page.closed());
    }
}

TEST_F(X11Desktop, AWindowIsFoundByPartOfItsTitleInAnyCase) {
    OtherProgramWindow mail(display_);
    openManaged(mail, "Inbox - Mozilla Firefox");
    const QRect before = look->frame(mail.id());
    EXPECT_EQ(core::FindWindowByTitle("ALASKA JUDICIAL"), 0u);
    EXPECT_EQ(core::FindWindowByTitle("inbox - MOZILLA"), mail.id());
    core::CloseWindowByTitle("ALASKA JUDICIAL");
    QTest::qWait(300);
    EXPECT_TRUE(mail.running());
    EXPECT_EQ(look->frame(mail.id()), before);
}

}  // namespace
