/*
 * Runs the card window: each show that is not a return from minimising reads the selected QSOs,
 * draws up to five cards into cards_ and onto the picture labels, and offers one button per card
 * when there is more than one. All five card buttons share Bmrc1Click, which tells them apart by
 * the sender's name. Saving writes the drawn cards as bitmaps named after CardCall, which is set
 * while drawing, so it relies on FormShow having run. Printing sends each shown picture through
 * print_ or the program's printer dialog.
 */
#include "reports/mrc_card_window.h"

#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/functions.h"
#include "widgets/message_dialog.h"
#include "reportengine/report_painter.h"
#include "ui_mrc_card_window.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>

namespace reports {

namespace {

// The window's background: a soft blue fall from top to bottom.
QPixmap background(const QSize& size) {
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xE8, 0xEE, 0xF8));
    g.setColorAt(1, QColor(0x9C, 0xB4, 0xD8));
    p.fillRect(img.rect(), g);
    return QPixmap::fromImage(img);
}

}  // namespace

// The page holds one stretched picture item at the 10 mm left and top margins, its size the card's
// pixel size turned into millimetres.
LaidOutReport mrcCardPrintout(const QImage& card) {
    LaidOutReport r;
    r.title = QStringLiteral("MRC print preview");
    r.page.topMargin = r.page.leftMargin = r.page.rightMargin = r.page.bottomMargin = 10;
    PlacedItem picture;
    picture.kind = PlacedItem::Kind::Picture;
    picture.name = QStringLiteral("MRC");
    picture.rect = QRectF(r.page.leftMargin, r.page.topMargin, pixelsToMm(card.width()), pixelsToMm(card.height()));
    picture.image = card;
    picture.stretch = true;
    LaidOutPage page;
    page.number = 1;
    page.items.push_back(std::move(picture));
    r.pages.push_back(std::move(page));
    return r;
}

TForm21::TForm21(MrcChoice choice, QString connection, QWidget* parent, PrintWithDialog print)
    : QDialog(parent),
      ui(std::make_unique<Ui::TForm21>()),
      choice_(std::move(choice)),
      connection_(std::move(connection)),
      print_(std::move(print)) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form21"));
    ui->Image10->setPixmap(background(ui->Image10->size()));
    // Every slot starts as the blank card with its button hidden, so a window whose read fails
    // still shows a plain card; all five buttons go to the same slot.
    const QImage blank = blankMrcCard();
    for (int k = 1; k <= kMrcCardsMax; ++k) {
        cards_[static_cast<size_t>(k - 1)] = blank;
        image(k)->setPixmap(QPixmap::fromImage(blank));
        button(k)->hide();
        connect(button(k), &QPushButton::clicked, this, &TForm21::Bmrc1Click);
    }
    connect(ui->Button1, &QPushButton::clicked, this, &TForm21::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm21::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &QDialog::accept);
}

TForm21::~TForm21() = default;

// Maps card number k (1 to 5) to its label through a fixed array of the five labels.
QLabel* TForm21::image(int k) const {
    QLabel* const images[] = {ui->mrc1, ui->mrc2, ui->mrc3, ui->mrc4, ui->mrc5};
    return images[k - 1];
}

QPushButton* TForm21::button(int k) const {
    QPushButton* const buttons[] = {ui->Bmrc1, ui->Bmrc2, ui->Bmrc3, ui->Bmrc4, ui->Bmrc5};
    return buttons[k - 1];
}

void TForm21::showError(const QString& text) {
    core::MessageDlgCentered(text, core::mtError, {core::mbOK}, core::mbOK, 0, this);
}

void TForm21::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Drawn when the window opens, not again when it comes back from being minimised.
    if (!event->spontaneous()) FormShow();
}

void TForm21::FormShow() {
    core::center(this, parentWidget());
    // Card 1 is the one in view after each show; the other cards wait for their buttons.
    image(1)->raise();
    image(1)->show();
    for (int k = 2; k <= kMrcCardsMax; ++k) image(k)->hide();

    try {
        // On a read failure the error is shown and the cards keep the pictures they already held.
        rows_ = readMrcRows(choice_, connection_);
    } catch (const core::DbError& e) {
        showError(core::dbErrorInWords(e, QStringLiteral("the cards were not read")));
        return;
    }
    const int n = static_cast<int>(rows_.size());
    // More than 40 QSOs only gives a notice: mrcCardCount caps at five cards, so only the first 40
    // are drawn.
    if (n > kMrcCardsMax * kMrcQsosPerCard)
        core::MessageDlgCentered(QStringLiteral("You reached the maximum number of printable MRC.\r"
                                                "Only up to 40 QSOs will be printed on 5 MRC.\r"
                                                "Write the restant manually"),
                                 core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
    const int cards = mrcCardCount(n);
    // One card needs no buttons; more show one button per card.
    for (int k = 1; k <= kMrcCardsMax; ++k) button(k)->setVisible(cards > 1 && k <= cards);
    // Card k starts at QSO (k - 1) * 8, so card 3 starts at row 16; cards past the count are not
    // redrawn.
    for (int k = 1; k <= cards; ++k) MRCpreview(k, (k - 1) * kMrcQsosPerCard);
}

void TForm21::MRCpreview(int k, int offset) {
    const MrcCard card = mrcCard(rows_, offset, choice_.stationCall, choice_.award);
    CardCall = card.cardCall;
    QImage& picture = cards_[static_cast<size_t>(k - 1)];
    picture = drawMrcCard(card);
    image(k)->setPixmap(QPixmap::fromImage(picture));
}

void TForm21::Bmrc1Click() {
    // The button's object name minus its first letter is compared with each picture's object name,
    // so a button named Bmrc3 matches a picture named mrc3; every picture is hidden first, so only
    // a match is shown.
    const QString name = sender() ? sender()->objectName() : QString();
    for (int k = 1; k <= kMrcCardsMax; ++k) image(k)->hide();
    for (int k = 1; k <= kMrcCardsMax; ++k)
        if (image(k)->objectName() == name.mid(1)) {
            image(k)->raise();
            image(k)->show();
        }
}

void TForm21::Button1Click() {
    const QString folder = mrcFolder();
    if (!QDir().mkpath(folder)) {
        showError(QStringLiteral("The folder cannot be created:\r") + QDir::toNativeSeparators(folder));
        return;
    }
    for (int k = 1; k <= kMrcCardsMax; ++k) {
        // Card 1 is always written; a later card is written only when its button is showing, which
        // happens only when more than one card was drawn.
        if (k > 1 && button(k)->isHidden()) continue;
        const QString path = mrcBitmapPath(CardCall, k);
        if (!card(k).save(path, "BMP")) {
            showError(QStringLiteral("The bitmap could not be written:\r") + QDir::toNativeSeparators(path));
            return;
        }
    }
    const QString call = mrcFileCall(CardCall);
    // A hidden second button means a single card, so the message names only the _MRC1 file.
    const QString text = button(2)->isHidden()
                             ? QStringLiteral("A Bitmap image of this MRC (") + call + QStringLiteral("_MRC1.bmp)")
                             : QStringLiteral("A Bitmap image of these MRC (") + call + QStringLiteral("_MRC[#].bmp)");
    // No is the default answer; only Yes opens the folder.
    const int answer = core::MessageDlgCentered(
        text + QStringLiteral(" has been saved\rin the folder\r") + QDir::toNativeSeparators(folder) +
            QStringLiteral("\rWould you like to explore it?"),
        core::mtInformation, {core::mbYes, core::mbNo}, core::mbNo, 0, this);
    if (answer == core::mrYes) core::OpenDocument(folder, this);
}

void TForm21::Button2Click() {
    // Prints each picture now shown, in card order, and stops at the first print that reports
    // failure.
    for (int k = 1; k <= kMrcCardsMax; ++k)
        if (!image(k)->isHidden() && !MRCprint(k)) return;
}

bool TForm21::MRCprint(int k) {
    const LaidOutReport printout = mrcCardPrintout(card(k));
    // An empty print_ falls back to the program's printer dialog.
    return print_ ? print_(printout, this) : printWithDialog(printout, this);
}

}  // namespace reports
