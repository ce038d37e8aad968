/*
 * Runs one ZIP search each time the window is shown. FormShow clears the last results, and
 * Button1Click checks the code, then either reads the local table at once or starts a page request
 * guarded by TimerZIP. WebZIPDocumentComplete reads each page that arrives until the code is found
 * or reported missing. searching_ ties the request to its timer: endSearch stops both and clears
 * the flag, and answers that come later are ignored. The window is accepted only when a county was
 * found.
 */
#include "online/zip_search_window.h"

#include "ui_zip_search_window.h"

#include "widgets/message_dialog.h"
#include "widgets/paste_rules.h"
#include "countydb/zip_table.h"
#include "online/county_lookup.h"
#include "desktop/platform.h"
#include "online/busy_cursor.h"
#include "online/online_config.h"
#include "online/page_request.h"

#include <QKeyEvent>
#include <QTimer>

namespace online {

TForm23::TForm23(QWidget* loggingWindow)
    : QDialog(loggingWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      ui(new Ui::TForm23),
      loggingWindow_(loggingWindow),
      TimerZIP(new QTimer(this)),
      WebZIP(new PageRequest(this)) {
    ui->setupUi(this);
    setFixedSize(340, 64);
    TimerZIP->setObjectName(QStringLiteral("TimerZIP"));
    TimerZIP->setSingleShot(true);
    WebZIP->setObjectName(QStringLiteral("WebZIP"));
    ui->EditZIP->installEventFilter(this);
    new core::PasteRules(ui->EditZIP, {[](QChar c) { return c >= u'0' && c <= u'9'; }, false, ui->EditZIP->maxLength()});
    connect(ui->Button1, &QPushButton::clicked, this, &TForm23::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm23::Button2Click);
    connect(TimerZIP, &QTimer::timeout, this, &TForm23::TimerZIPTimer);
    connect(WebZIP, &PageRequest::DocumentComplete, this, &TForm23::WebZIPDocumentComplete);
}

TForm23::~TForm23() {
    if (searching_) SetHourglass(false);
    delete ui;
}

void TForm23::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm23::FormShow() {
    if (loggingWindow_) {
        const QRect w = core::outerGeometry(loggingWindow_);
        const core::Placement p = core::centredOver(w.left(), w.top(), w.width(), w.height(), width(), height());
        core::moveOnScreen(this, {p.left, p.top});
    }
    TimerZIP->stop();
    // A lookup that finds nothing must never hand back the previous station's results.
    zipState_.clear();
    zipCounty_.clear();
    zipCity_.clear();
    zipOtherCounties_.clear();
    ui->EditZIP->clear();
    ui->EditZIP->setFocus();
}

bool TForm23::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the key reach the field; returning true swallows it after a beep.
    if (watched != ui->EditZIP || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The editing keys (select all, copy, paste, undo, ...) work as in every field.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty()) return false;  // moving the caret, a modifier on its own
    // Only a single digit passes; any other printable text is refused with a beep.
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') return false;
    core::beep();
    return true;
}

void TForm23::Button1Click() {
    const QString zip = ui->EditZIP->text();
    if (zip.isEmpty()) {
        core::beep();
        core::MessageDlgCentered(QStringLiteral("Write the ZIP!"), core::mtWarning, {core::mbOK}, core::mbOK, 0,
                                 loggingWindow_);
        ui->EditZIP->setFocus();
        return;
    }
    if (!IsZipCode(zip)) {
        core::beep();
        core::MessageDlgCentered(QStringLiteral("ZIP code must be 5 digits long!"), core::mtWarning, {core::mbOK},
                                 core::mbOK, 0, loggingWindow_);
        ui->EditZIP->setFocus();
        ui->EditZIP->setCursorPosition(zip.size());
        return;
    }
    if (!CountyLookupSiteConfigured()) {
        lookUpInTable(zip);
        return;
    }
    SetHourglass(true);
    // The timer is started before the request, so a site that never answers still ends the search
    // after lookupTimeoutMs. searchedZip_ keeps the code the answer is checked against.
    TimerZIP->start(onlineConfig().lookupTimeoutMs);
    searching_ = true;
    searchedZip_ = zip;
    WebZIP->Navigate(ZipLookupUrl(zip));
}

void TForm23::lookUpInTable(const QString& zip) {
    const core::ZipTable table;
    if (!table.isOpen()) {
        core::beep();
        core::MessageDlgCentered(core::ZipTableMissingMessage(), core::mtWarning, {core::mbOK}, core::mbOK, 0, this);
        return;
    }
    const std::vector<core::ZipPlace> places = table.placesOfZip(zip);
    if (places.empty()) {
        zipNotFound();
        return;
    }
    // The first place gives the state, county and city. The other counties are kept once each,
    // leaving out the first one.
    zipState_ = places.front().sigla;
    zipCounty_ = places.front().county;
    zipCity_ = places.front().place;
    zipOtherCounties_.clear();
    for (const core::ZipPlace& p : places)
        if (p.county != zipCounty_ && !zipOtherCounties_.contains(p.county)) zipOtherCounties_ << p.county;
    accept();
}

void TForm23::zipNotFound() {
    core::beep();
    core::MessageDlgCentered(QStringLiteral("ZIP code not found! Possible typing error."), core::mtWarning,
                             {core::mbOK}, core::mbOK, 0, this);
    ui->EditZIP->setFocus();
    // Position 5 puts the caret after the last digit of a five-digit code.
    ui->EditZIP->setCursorPosition(5);
}

// Called on close, time-out, not-found and found alike, so the timer, the request, the flag and
// the cursor are reset together.
void TForm23::endSearch() {
    TimerZIP->stop();
    WebZIP->Stop();
    searching_ = false;
    SetHourglass(false);
}

void TForm23::Button2Click() {
    endSearch();
    QDialog::reject();
}

// Escape and the window system's close go through Button2Click, so a running search is stopped as
// well.
void TForm23::reject() { Button2Click(); }

// A time-out ends the search with no message, and the window stays open for another try.
void TForm23::TimerZIPTimer() { endSearch(); }

void TForm23::WebZIPDocumentComplete(const QStringList& lines) {
    // Pages that arrive after the search has ended are ignored.
    if (!searching_) return;
    const ZipAnswer answer = ParseZipPage(lines, searchedZip_);
    switch (answer.kind) {
    case PageKind::NoAnswer:
        // A page that is not yet the answer leaves the search running until another page arrives
        // or the time-out fires.
        return;
    case PageKind::NotFound:
        endSearch();
        zipNotFound();
        return;
    case PageKind::Found:
        endSearch();
        zipState_ = answer.state;
        zipCounty_ = answer.county;
        zipCity_ = answer.city;
        zipOtherCounties_.clear();
        // With no county, the results are kept but the window is not accepted.
        if (!zipCounty_.isEmpty()) accept();
        return;
    }
}

}  // namespace online
