// The logging window's county lookups: by city and by ZIP code (on the web or in the
// ZIP code table), and the county-information page.
#include "countydb/data_module.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/pictures.h"
#include "startwindows/start_window.h"
#include "logbook/logging_window.h"
#include "logbook/state_tabs.h"
#include "online/city_lookup.h"
#include "online/county_info_page.h"
#include "online/zip_lookup.h"
#include "online/zip_search_window.h"
#include "skin/graphic_button.h"
#include "skin/picture.h"
#include "skin/picture_button.h"
#include "ui_logging_window.h"

namespace logbook {

bool TForm3::internetAvailable() const {
    return core::TForm1::internetTest() ? core::TForm1::internetTest()() : false;
}

void TForm3::setUpLookups() {
    const struct {
        skin::ToxButton* button;
        const char* icon;
        char letter;
    } pictures[] = {{ui->BuCtyname, "system-search", 'C'}, {ui->BuCtyZIP, "mail-send", 'Z'}, {ui->oxButton1, "internet-web-browser", 'N'}};
    for (const auto& p : pictures) {
        const QIcon icon = core::commandIcon(QString::fromLatin1(p.icon), QChar::fromLatin1(p.letter), QColor(0x2e, 0x7d, 0x32));
        p.button->Painter()->PictureUp()->SetBitmap(icon.pixmap(20, 20).toImage());
    }
    cityLookup_ = new online::CityLookup(this, [this] { return internetAvailable(); }, this);
    connect(cityLookup_, &online::CityLookup::CountyFound, this, &TForm3::fillLookedUpCounty);
    connect(cityLookup_, &online::CityLookup::CityFocusRequested, this, [this] {
        ui->edicity->setFocus();
        ui->edicity->end(false);
    });
    connect(cityLookup_, &online::CityLookup::ZipLookupRequested, this, &TForm3::BuCtyZIPClick);
    connect(ui->BuCtyname, &QAbstractButton::clicked, this, &TForm3::BuCtynameClick);
    connect(ui->BuCtyZIP, &QAbstractButton::clicked, this, &TForm3::BuCtyZIPClick);
    connect(ui->oxButton1, &QAbstractButton::clicked, this, &TForm3::oxButton1Click);
    connect(ui->SearchCounty1, &QAction::triggered, this, &TForm3::SearchCounty1Click);
    hooks.hideZipWindow = [this] {
        if (form23_ && form23_->isVisible()) form23_->hide();
    };
    // Opening a menu puts the ZIP window away.
    for (QMenu* menu : {ui->Award1, ui->Utility1, ui->View1, ui->Help1})
        connect(menu, &QMenu::aboutToShow, this, [this] { hooks.hideZipWindow(); });
}

void TForm3::BuCtynameClick() {
    cityLookup_->BuCtynameClick(ui->edicity->text(), Frame51->activeTabName(), Frame51->activeCaption());
}

void TForm3::BuCtyZIPClick() {
    if (!form23_) return;
    QStringList tabNames;
    for (const StateTab& t : stateTabs()) tabNames << QString::fromLatin1(t.name);
    const online::ZipApplication a =
        online::RunZipLookup(*form23_, this, [this] { return internetAvailable(); }, ui->edicity->text(), tabNames);
    if (!a.apply) return;
    const int tab = tabIndexOf(a.tabName);
    if (tab >= 0 && tab != Frame51->activeIndex()) {
        // Another state: the window changes as on a click of that state's tab (its
        // counties, state line, map and buttons), keeping what the user typed.
        const QString call = ui->Edicall->text(), name = ui->Ediname->text(), city = ui->edicity->text();
        Frame51->setActiveIndex(tab);
        Frame51PAGEC1Change();
        ui->Edicall->setText(call);
        ui->Ediname->setText(name);
        ui->edicity->setText(city);
    }
    Frame51->highlightActive();
    fillLookedUpCounty(a.county, a.otherCounties);
    if (a.replaceCity) ui->edicity->setText(a.city);
}

void TForm3::fillLookedUpCounty(const QString& county, const QStringList& otherCounties) {
    ui->Edicty->setFocus();
    ui->Edicty->setText(county);
    EdictyChange();
    if (otherCounties.isEmpty() || !core::Dm) return;
    // Several counties: the grid lists those of the state, the filled one current,
    // and the user picks the right one as after typing part of a name. What the user
    // typed in the other fields stays.
    const QStringList counties = QStringList{county} + otherCounties;
    const QString sql = QStringLiteral("SELECT * FROM County\nWHERE SIGLA LIKE ? and county IN (") +
                        QStringList(counties.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                        QStringLiteral(")\norder by state, county\n");
    QVariantList values{Frame51->activeStateCode()};
    for (const QString& c : counties) values << c;
    core::DataSet& q = core::Dm->Qcty;
    try {
        requeryQcty(sql, values);
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
        return;
    }
    if (q.recordCount() < 2) {
        EdictyChange();  // one county of the database among them: as the field selects it
        return;
    }
    ui->Panel2->show();
    ui->Panel3->hide();
    ui->Label2->hide();
    if (!q.locate(QStringLiteral("county"), {county})) q.first();
}

void TForm3::SearchCounty1Click() {
    online::OpenCountyInformationPage(this, [this] { return internetAvailable(); });
}

void TForm3::oxButton1Click() {
    online::OpenCountyInformationPage(this, [this] { return internetAvailable(); }, true);
}

}  // namespace logbook
