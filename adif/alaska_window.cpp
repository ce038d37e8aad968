#include "adif/alaska_window.h"

#include "widgets/functions.h"
#include "desktop/platform.h"
#include "startwindows/start_window.h"
#include "ui_alaska_window.h"

#include <QFont>
#include <QFontDatabase>
#include <QScrollBar>
#include <QShowEvent>

namespace adif {

namespace {
// The title the reference page's browser window carries.
const QString kPageTitle = QStringLiteral("ALASKA JUDICIAL");
}  // namespace

TForm25::TForm25(QWidget* loggingWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(std::make_unique<Ui::TForm25>()),
      loggingWindow_(loggingWindow) {
    ui->setupUi(this);
    setFixedSize(276, 286);
    // The district headings are lined up with blanks: where the named font is not
    // installed, the system's fixed-pitch font of the same size keeps them in line.
    if (!QFontDatabase::hasFamily(ui->Memo1->font().family())) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSize(ui->Memo1->font().pointSize());
        ui->Memo1->setFont(fixed);
    }
    setModal(false);
    core::setStayOnTop(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm25::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm25::Button2Click);
}

TForm25::~TForm25() = default;

void TForm25::showBesideLoggingWindow() {
    show();
    raise();
}

void TForm25::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm25::FormShow() {
    if (QWidget* main = loggingWindow_ ? loggingWindow_.data() : parentWidget()) {
        const QRect g = core::outerGeometry(main);
        core::moveOnScreen(this, QPoint(g.left() + g.width(), g.top()));
    }
    ui->Memo1->moveCursor(QTextCursor::Start);
    ui->Memo1->verticalScrollBar()->setValue(0);
    ui->Memo1->setFocus();
}

void TForm25::Button2Click() {
    if (!core::TForm1::internetTest() || !core::TForm1::internetTest()()) {
        core::MessageDlgCentered(QStringLiteral("Internet connection not found!"), core::mtWarning, {core::mbOK}, core::mbOK,
                                 0, this);
        return;
    }
    if (!openReferencePage) return;
    // Windows whose titles hold the page's before it is asked for are other programs'
    // (a document about the districts) and are passed over; the page's own window,
    // found when it was opened before, is not.
    std::vector<core::DesktopWindow> others = core::WindowsTitled(kPageTitle);
    std::erase(others, pageWindow_);
    if (!openReferencePage()) return;
    // The page's browser window, once it shows, goes to the screen's right, level with this window.
    if (const core::DesktopWindow page = core::MoveWindowByTitle(kPageTitle, 1030, y(), 730, others)) pageWindow_ = page;
}

// The page's own window goes with this one (FormClose); the user's other windows stay
// open.
void TForm25::Button1Click() { close(); }

void TForm25::done(int result) {
    if (isVisible()) FormClose();
    QDialog::done(result);
}

// Only the window found after the page was opened, and only while it still shows the page.
void TForm25::FormClose() {
    core::CloseWindowIfTitled(pageWindow_, kPageTitle);
    pageWindow_ = 0;
}

}  // namespace adif
