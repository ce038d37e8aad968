/*
 * Builds the frame of state tabs over one shared county query. stateTabs is the fixed tab table.
 * TFrame5 creates, for each entry at the same index, a TabStrip button, a stacked page and a
 * TFrame4 grid. The index active_ ties together the highlighted button, the shown page and the
 * single grid bound to model_; other grids stay detached. TabStrip wraps its buttons into rows and
 * takes the height that wrapping needs.
 */
#include "logbook/state_tabs.h"

#include "datasets/dataset.h"
#include "widgets/grid_columns.h"

#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace logbook {

const std::vector<StateTab>& stateTabs() {
    static const std::vector<StateTab> tabs = {
        {"states", "AllStates"}, {"AL", "Alabama"},        {"AK", "Alaska"},       {"AZ", "Arizona"},
        {"AR", "Arkansas"},      {"CA", "California"},     {"CO", "Colorado"},     {"CT", "Connecticut"},
        {"DE", "Delaware"},      {"FL", "Florida"},        {"GA", "Georgia"},      {"HI", "Hawaii"},
        {"ID", "Idaho"},         {"IL", "Illinois"},       {"INO", "Indiana"},     {"IA", "Iowa"},
        {"KS", "Kansas"},        {"KY", "Kentucky"},       {"LA", "Louisiana"},    {"ME", "Maine"},
        {"MD", "Maryland"},      {"MA", "Massachusetts"},  {"MI", "Michigan"},     {"MN", "Minnesota"},
        {"MS", "Mississippi"},   {"MO", "Missouri"},       {"MT", "Montana"},      {"NE", "Nebraska"},
        {"NV", "Nevada"},        {"NH", "New Hampshire"},  {"NJ", "New Jersey"},   {"NM", "New Mexico"},
        {"NY", "New York"},      {"NC", "North Carolina"}, {"ND", "North Dakota"}, {"OH", "Ohio"},
        {"OK", "Oklahoma"},      {"ORE", "Oregon"},        {"PA", "Pennsylvania"}, {"RI", "Rhode Island"},
        {"SC", "South Carolina"}, {"SD", "South Dakota"},  {"TN", "Tennessee"},    {"TX", "Texas"},
        {"UT", "Utah"},          {"VT", "Vermont"},        {"VA", "Virginia"},     {"WA", "Washington"},
        {"WV", "West Virginia"}, {"WI", "Wisconsin"},      {"WY", "Wyoming"},
    };
    return tabs;
}

// Only two-character codes after trimming can match. Each tab name is turned into a code by
// core::stateCodeOfTab and compared, so the first tab in table order wins.
QString tabNameOfState(const QString& sigla) {
    const QString code = sigla.trimmed().toUpper();
    if (code.size() != 2) return {};
    for (const StateTab& t : stateTabs()) {
        const QString name = QString::fromLatin1(t.name);
        if (core::stateCodeOfTab(name) == code) return name;
    }
    return {};
}

// The match is exact and case sensitive. "al" gives -1 while "AL" gives 1.
int tabIndexOf(const QString& tabName) {
    const auto& tabs = stateTabs();
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        if (tabName == QLatin1String(tabs[i].name)) return i;
    return -1;
}

namespace {

// The column set of a single state page; it includes the eQSL and LoTW marks.
const std::vector<core::GridColumn> kStateColumns = {
    {"COUNTY", "COUNTY", 97}, {"CALL", "CALL", 74}, {"DATA", "DATE", 61}, {"CITY", "CITY", 94}, {"MODE", "Mode", 39},
    {"BAND", "Band", 34},     {"W", "W", 17},       {"STATE", "State", 92}, {"EQSL", "eQ", 20}, {"LOTW", "LW", 20},
};
// The all-states page shows no eQSL or LoTW columns, and its other columns are wider.
const std::vector<core::GridColumn> kAllStatesColumns = {
    {"COUNTY", "COUNTY", 112}, {"CALL", "CALL", 84}, {"DATA", "DATE", 61},   {"CITY", "CITY", 106},
    {"MODE", "Mode", 39},      {"BAND", "Band", 34}, {"W", "W", 17}, {"STATE", "State", 102},
};

// A state tab. The highlighted one is painted here, a pale yellow face in a sunken frame
// under its bold name, from fixed colours: choosing a tab never gives it a palette of its
// own, which the style would take for a new look and cache the tab's pictures for again.
class StateTabButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // An unchecked tab is drawn by the style as usual. A checked one is drawn here: a fill, a
    // sunken one-pixel panel, then the centred text with its mnemonic shown.
    void paintEvent(QPaintEvent* event) override {
        if (!isChecked()) {
            QToolButton::paintEvent(event);
            return;
        }
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(r, QColor(0xFF, 0xFF, 0xC0));
        qDrawShadePanel(&p, r, palette(), true, 1);
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
};

}  // namespace

// Rows are selected whole and one at a time. A click is passed on only as its row number.
TFrame4::TFrame4(bool allStates, QWidget* parent) : QWidget(parent), allStates_(allStates) {
    setObjectName(QStringLiteral("TFrame4"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #000080; }"));
    layout->addWidget(DBGrid1);
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& index) { emit cellClicked(index.row()); });
}

void TFrame4::bind(core::DataSet* data) {
    // Binding the same data set again does nothing, so the grid is not set up twice. nullptr
    // clears the grid.
    if (bound_ == data) return;
    bound_ = data;
    if (!data) {
        core::clearGrid(DBGrid1);
        return;
    }
    core::showInGrid(DBGrid1, data, allStates_ ? kAllStatesColumns : kStateColumns);
}

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabStrip"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The captured index is the button's position when added. Buttons are only ever appended, so it
// stays valid. updateGeometry makes the layout ask for the new height.
void TabStrip::addTab(const QString& name, const QString& caption) {
    auto* b = new StateTabButton(this);
    b->setObjectName(QStringLiteral("tab_") + name);
    b->setText(caption);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setStyleSheet(QStringLiteral("QToolButton { padding: 1px 4px; }"));
    const int index = static_cast<int>(buttons_.size());
    connect(b, &QToolButton::clicked, this, [this, index] { emit tabClicked(index); });
    buttons_.push_back(b);
    updateGeometry();
}

void TabStrip::highlight(int index) {
    // The highlighted tab is painted by the tab itself (StateTabButton), not by a style
    // sheet or a palette of its own: either would have the style cache the tab's pictures
    // again at every choice.
    for (int i = 0; i < count(); ++i) {
        QToolButton* b = buttons_[i];
        const bool on = i == index;
        // Buttons already in the wanted checked and bold state are skipped, so unchanged tabs get
        // no new font.
        if (b->isChecked() == on && b->font().bold() == on) continue;
        b->setChecked(on);
        QFont font = b->font();
        font.setBold(on);
        b->setFont(font);
    }
}

// Lays out rows from the left and returns the total height. A button that does not fit starts a
// new row unless it is first in its row, so an oversized button still gets a row. At width 100,
// buttons 60, 50 and 30 wide give rows 60 and 50+30. apply false only measures.
int TabStrip::layoutButtons(int width, bool apply) const {
    int x = 0, y = 0, rowHeight = 0;
    for (QToolButton* b : buttons_) {
        const QSize s = b->sizeHint();
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (apply) b->setGeometry(x, y, s.width(), s.height());
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
    return y + rowHeight;
}

int TabStrip::heightForWidth(int width) const { return layoutButtons(width, false); }

// The preferred width is 700 px, with the height wrapping needs at that width.
QSize TabStrip::sizeHint() const { return {700, heightForWidth(700)}; }

void TabStrip::resizeEvent(QResizeEvent*) {
    const int h = layoutButtons(width(), true);
    // The height is fixed only when the wrapped height changed, so a resize at the same row count
    // sets nothing.
    if (h != height()) setFixedHeight(h);
}

TFrame5::TFrame5(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFrame5"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip_ = new TabStrip(this);
    PAGEC1 = new QStackedWidget(this);
    PAGEC1->setObjectName(QStringLiteral("PAGEC1"));
    layout->addWidget(strip_);
    layout->addWidget(PAGEC1, 1);
    // Button i, page i in PAGEC1 and pages_[i] all belong to stateTabs()[i]. The active_ index and
    // the lookups in activeTabName rely on that.
    for (const StateTab& t : stateTabs()) {
        const QString name = QString::fromLatin1(t.name);
        strip_->addTab(name, QString::fromLatin1(t.caption));
        auto* sheet = new QWidget(PAGEC1);
        sheet->setObjectName(name);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        const bool all = core::isAllStatesTab(name);
        auto* grid = new TFrame4(all, sheet);
        sheetLayout->addWidget(grid);
        PAGEC1->addWidget(sheet);
        pages_.push_back(grid);
        // Grids of the all-states tab report clicks through allStatesCellClicked; all others
        // report through stateCellClicked.
        connect(grid, &TFrame4::cellClicked, this, all ? &TFrame5::allStatesCellClicked : &TFrame5::stateCellClicked);
    }
    connect(strip_, &TabStrip::tabClicked, this, [this](int index) {
        // A checkable button toggles on click, so clicking the active tab would uncheck it.
        // Re-highlighting restores it, and no pageChanged is emitted.
        if (index == active_) {
            highlightActive();
            return;
        }
        setActiveIndex(index);
        emit pageChanged();
    });
    highlightActive();
}

QString TFrame5::activeTabName() const { return QString::fromLatin1(stateTabs()[active_].name); }

QString TFrame5::activeCaption() const { return QString::fromLatin1(stateTabs()[active_].caption); }

void TFrame5::setActiveIndex(int index) {
    // An out-of-range index is ignored. The old page is detached before switching, and the new
    // page is bound to the current model_, which may be nullptr.
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    pages_[active_]->bind(nullptr);
    active_ = index;
    PAGEC1->setCurrentIndex(index);
    pages_[active_]->bind(model_);
}

void TFrame5::highlightActive() { strip_->highlight(active_); }

// Only the active page is bound now. Other pages take model_ when setActiveIndex makes them
// active.
void TFrame5::setModel(core::DataSet* data) {
    model_ = data;
    pages_[active_]->bind(data);
}

}  // namespace logbook
