#include "reports/state_map_window.h"

#include "widgets/contrast.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "countydb/state_tab_code.h"
#include "widgets/message_dialog.h"
#include "desktop/platform.h"
#include "resources/resources.h"
#include "skin/skinned_form.h"
#include "ui_state_map_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace reports {

namespace {

// The hour-glass while the map is coloured.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TForm7::TForm7(StateMapLink link, QString connection, QWidget* parent)
    // A dialog with the system menu alone: it stays with the logging window.
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm7>()),
      link_(std::move(link)),
      connection_(std::move(connection)) {
    resources::init();
    ui->setupUi(this);
    setObjectName(QStringLiteral("Form7"));
    core::setStayOnTop(this);

    QPalette teal = palette();
    teal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    core::keepDisabledTextReadable(teal);
    setPalette(teal);
    setAutoFillBackground(true);
    ui->ScrollBox1->viewport()->setAutoFillBackground(false);
    ui->Panel1->setAutoFillBackground(false);
    for (auto [swatch, colour] : {std::pair{ui->Panel2, mapcolour::yellow}, std::pair{ui->Panel3, mapcolour::aqua}}) {
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(colour));
        swatch->setPalette(p);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &TForm7::Timer1Timer);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TForm7::SpeedButton3Click);
}

TForm7::~TForm7() = default;

QString TForm7::stateCode() const { return link_.activeTabName ? core::stateCodeOfTab(link_.activeTabName()) : QString(); }

std::optional<MapCounty> TForm7::countyOnThisMap() const {
    if (!link_.currentCounty) return std::nullopt;
    std::optional<MapCounty> c = link_.currentCounty();
    if (c && c->sigla.compare(stateCode(), Qt::CaseInsensitive) != 0) return std::nullopt;
    return c;
}

void TForm7::showError(const QString& text) {
    core::MessageDlgCentered(text, core::mtError, {core::mbOK}, core::mbOK, 0, this);
}

bool TForm7::savePicture(const QImage& image, const QString& path) {
    if (image.save(path, "BMP")) return true;
    showError(QStringLiteral("The map cannot be written:\r") + QDir::toNativeSeparators(path));
    return false;
}

bool TForm7::loadPicture(const QString& path) {
    QImage loaded(path);
    if (loaded.isNull()) {
        showError(QStringLiteral("The map cannot be read:\r") + QDir::toNativeSeparators(path));
        return false;
    }
    picture_ = loaded.convertToFormat(QImage::Format_RGB32);
    dotRed_ = false;
    showPicture();
    return true;
}

void TForm7::showPicture() {
    ui->Image1->setPixmap(QPixmap::fromImage(picture_));
    ui->Image1->setFixedSize(picture_.size());
    ui->Panel1->adjustSize();
}

void TForm7::applySize() {
    // The window is sized by its client area: the tool bar when it shows and the map up
    // to its limit, with the scroll bars a larger map needs, inside whatever frame the
    // window carries (the skin's caption bar and border are its contents margins).
    const MapView view = mapView(picture_.size());
    QScrollArea* box = ui->ScrollBox1;
    box->setHorizontalScrollBarPolicy(view.scrollsAcross ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(view.scrollsDown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
    QSize client = view.size;
    if (view.scrollsDown) client.rwidth() += bar;
    if (view.scrollsAcross) client.rheight() += bar;
    if (ui->ToolBar1->isVisibleTo(this)) client.rheight() += ui->ToolBar1->minimumHeight() + layout()->spacing();
    const QMargins frame = contentsMargins() + layout()->contentsMargins();
    QSize size = client.grownBy(frame);
    // A narrow map still shows the whole title in the painted caption bar.
    if (const auto* skinForm = findChild<skin::ToxForm*>(QString(), Qt::FindDirectChildrenOnly)) {
        resize(size);
        size.rwidth() += skinForm->CaptionShortfall();
    }
    resize(size);
    layout()->activate();
}

bool TForm7::MostraForm7() {
    const QString code = stateCode();
    stateBitmap_ = resources::stateMap(code);
    if (stateBitmap_.isNull()) return false;
    const QString caption = link_.activeCaption ? link_.activeCaption() : QString();
    setWindowTitle(QStringLiteral("Map of ") + caption + QStringLiteral("'") + QStringLiteral("s Counties"));

    if (!savePicture(stateBitmap_, passMapPath())) return false;
    const bool plain = link_.mapMode && link_.mapMode() == QLatin1String("map");
    QString path = passMapPath();
    if (!plain) {
        path = stateMapPath(code);
        // The coloured map starts as the built-in map; one of another size is from an
        // older map and is started again, as its pockets would no longer match.
        const QImage saved = QFileInfo::exists(path) ? QImage(path) : QImage();
        if (!QFileInfo::exists(path) || (!saved.isNull() && saved.size() != stateBitmap_.size()))
            if (!savePicture(stateBitmap_, path)) return false;
    }
    ui->ToolBar1->setVisible(!plain);
    if (!loadPicture(path)) return false;
    applySize();
    return true;
}

void TForm7::FormShow() {
    const QRect main = link_.mainWindowGeometry ? link_.mainWindowGeometry() : QRect();
    MostraForm7();
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenWidth = s ? s->geometry().width() : 0;
    move(mapWindowLeft(main.left(), main.width(), screenWidth, core::outerGeometry(this).width()), main.top());
}

void TForm7::FormClose() {
    stateBitmap_ = QImage();
    Timer1->stop();
}

void TForm7::setVisible(bool visible) {
    // Each opening maps a new native window, made with its map, size and place, so that
    // the window manager takes it in where it was put from the start. A window it had
    // taken in before and that is moved while hidden can be reported, as it is mapped
    // again, at the place of the manager's frame under construction; the program's next
    // resize would carry it there. Every move after the window shows is the user's own.
    if (visible && !isVisible()) {
        if (testAttribute(Qt::WA_WState_Created)) destroy();
        FormShow();
    }
    QWidget::setVisible(visible);
}

void TForm7::hideEvent(QHideEvent* event) {
    // A hidden window has no dot to blink.
    if (!event->spontaneous()) Timer1->stop();
    QWidget::hideEvent(event);
}

void TForm7::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TForm7::showFromLoggingWindow() {
    hide();
    Timer1->start();
    show();
}

void TForm7::SpeedButton3Click() {
    WaitCursor wait;
    Timer1->stop();
    if (!MostraForm7()) return;
    const QString code = stateCode();
    std::vector<MapCounty> counties;
    MapColouring colouring;
    try {
        counties = readStateCounties(connection_, code);
        colouring = colourStateMap(picture_, stateBitmap_, counties);
        writeStateTotals(connection_, code, static_cast<int>(counties.size()), colouring);
        refreshSharedWas(code);
    } catch (const core::DbError& e) {
        showPicture();
        showError(core::dbErrorInWords(e, QStringLiteral("the state map was not made")));
        return;
    }
    if (!savePicture(picture_, stateMapPath(code))) {
        showPicture();
        return;
    }
    // The label is on the screen only; the saved map carries none.
    if (const std::optional<MapCounty> c = countyOnThisMap()) drawCountyLabel(picture_, colouring.blue, *c);
    dotRed_ = false;
    showPicture();
    Timer1->start();
}

void TForm7::refreshSharedWas(const QString& code) {
    if (!core::Dm || !core::Dm->was.isActive()) return;
    core::DataSet& was = core::Dm->was;
    const QString current = was.isEmpty() ? code : was.text(QStringLiteral("sigla"));
    was.requery();
    was.locate(QStringLiteral("sigla"), {current});
}

void TForm7::labelSelectedCounty() {
    if (!MostraForm7()) return;
    if (!link_.mapMode || link_.mapMode() != QLatin1String("map")) return;
    const std::optional<MapCounty> c = countyOnThisMap();
    if (!c || c->w == QLatin1String("*")) return;
    drawCountyLabel(picture_, lastBluePoint(picture_, stateBitmap_.size()), *c);
    dotRed_ = false;
    showPicture();
}

void TForm7::Timer1Timer() {
    if (picture_.isNull() || !link_.activeTabName
        || link_.activeTabName().startsWith(QLatin1String("st"), Qt::CaseInsensitive))
        return;
    const std::optional<MapCounty> c = countyOnThisMap();
    if (!c || !c->hasSeedOn(picture_.size())) return;
    dotRed_ = !dotRed_;
    QPainter p(&picture_);
    p.setPen(QColor::fromRgb(mapcolour::red));
    p.drawLine(0, 0, c->x1, c->y1);
    p.setBrush(QColor::fromRgb(dotRed_ ? mapcolour::red : mapcolour::white));
    // The 6 x 6 box from (x, y), its outline included.
    p.drawEllipse(QRect(c->x1, c->y1, 5, 5));
    p.end();
    showPicture();
}

}  // namespace reports
