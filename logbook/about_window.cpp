/*
 * Shows the program and updater versions and the maker's web address in a fixed-size dialog with
 * two link labels. One event filter watches both links, the panel and the picture: mouse moves
 * colour the links blue or black, and a left-button release on a link calls Emailme1Click or hands
 * the maker's home page to core::OpenDocument.
 */
#include "logbook/about_window.h"

#include "countydb/data_module.h"
#include "widgets/functions.h"
#include "widgets/pictures.h"
#include "desktop/platform.h"
#include "logbook/menu_commands.h"
#include "logbook/version.h"
#include "resources/resources.h"
#include "ui_about_window.h"

#include <QMouseEvent>
#include <QShowEvent>

namespace logbook {

namespace {

const QColor kLinkBlue(0x00, 0x00, 0xFF);
const QColor kLinkBlack(0x00, 0x00, 0x00);

void setLinkColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// The station's call from the station record; empty when there is none.
QString stationCall() {
    // No data module, an inactive station table or an empty one all give an empty call, which goes
    // to Emailme1Click as it is.
    if (!core::Dm || !core::Dm->info.isActive() || core::Dm->info.isEmpty()) return {};
    return core::Dm->info.text(QStringLiteral("CALL"));
}

}  // namespace

TForm10::TForm10(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TForm10>()) {
    ui->setupUi(this);
    setFixedSize(359, 266);
    ui->Label2->setText(kProgramVersion);
    ui->Label10->setText(kUpdaterVersion);
    ui->Label9->setText(makerWebAddress());
    ui->Image1->setPixmap(core::panelPicture(ui->Image1->size(), QColor(0x6d, 0x8f, 0xb8)));
    // Lowered beneath its sibling widgets, the picture serves as the background.
    ui->Image1->lower();
    ui->ProgramIcon->setPixmap(resources::programIcon().pixmap(40, 40));
    for (QLabel* link : {ui->Label7, ui->Label9}) {
        QFont f = link->font();
        f.setUnderline(true);
        link->setFont(f);
        setLinkColour(link, kLinkBlue);
    }
    // Mouse tracking delivers moves with no button held, and the filter passes them to the
    // handlers below.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label7, ui->Label9, ui->Panel1, ui->Image1}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    connect(ui->OKButton, &QPushButton::clicked, this, &TForm10::OKButtonClick);
}

TForm10::~TForm10() = default;

QString TForm10::programVersion() const { return ui->Label2->text(); }
QString TForm10::updaterVersion() const { return ui->Label10->text(); }

void TForm10::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows sent by the window system leave the dialog where it is; only shows the program asks
    // for re-centre it.
    if (event->spontaneous()) return;
    centreOverLoggingWindow(this);
}

bool TForm10::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        // A move over a link or the picture is theirs alone: it must not reach the panel beneath.
        if (watched == ui->Label7) {
            Label7MouseMove();
            return true;
        }
        if (watched == ui->Label9) {
            Label9MouseMove();
            return true;
        }
        if (watched == ui->Image1) {
            Image1MouseMove();
            return true;
        }
        // A move over the panel still goes on to the panel itself.
        if (watched == ui->Panel1) Panel1MouseMove();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui->Label7) Label7Click();
        else if (watched == ui->Label9) Label9Click();
    }
    return QDialog::eventFilter(watched, event);
}

void TForm10::Label7Click() { Emailme1Click(stationCall(), this); }
void TForm10::Label9Click() { core::OpenDocument(makerHomePage(), this); }
void TForm10::OKButtonClick() { close(); }

void TForm10::Label7MouseMove() { setLinkColour(ui->Label7, kLinkBlue); }
void TForm10::Label9MouseMove() { setLinkColour(ui->Label9, kLinkBlue); }

// The hand cursor belongs to the link labels alone, so the panel's own cursor is the default.
void TForm10::Panel1MouseMove() { setLinkColour(ui->Label7, kLinkBlack); }

// The picture turns both links black, the panel only Label7.
void TForm10::Image1MouseMove() {
    setLinkColour(ui->Label7, kLinkBlack);
    setLinkColour(ui->Label9, kLinkBlack);
}

}  // namespace logbook
