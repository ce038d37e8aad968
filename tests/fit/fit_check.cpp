/*
 * Finds texts that do not fit the space they are drawn in, for a window and for a laid-out report.
 * For a window, misfits runs a Checker. Its checkCaption measures the skinned caption, or the
 * window manager's title when there is no skinned caption. Its walk then goes down the widget
 * tree, measures each widget's own text with one check chosen by class, and compares each shown
 * child with its parent and its siblings. Each fault becomes one line in problems. For a report,
 * each page's text items are measured in millimetres and tested for overflow and for overlap, and
 * a repeated fault is told once.
 */
#include "fit/fit_check.h"

#include "widgets/message_dialog.h"
#include "reportengine/report_layout.h"
#include "reportengine/report_painter.h"
#include "skin/skinned_form.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <cmath>

namespace fit {

namespace {

// More rows than any grid of the test data holds; a guard against a runaway model.
constexpr int kMaxRows = 5000;

// Falls back to the class name so that an unnamed widget still gets a readable step in a fault's
// path.
QString nameOf(const QWidget* w) {
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

// Builds the path from w up to the window, prepending each name, so a label "ok" in a widget
// "panel" of the window "Main" gives "Main/panel/ok". A widget outside the window gets its full
// chain up to the top.
QString pathOf(const QWidget* w, const QWidget* window) {
    QStringList parts;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        parts.prepend(nameOf(p));
        if (p == window) break;
    }
    return parts.join(QLatin1Char('/'));
}

// Drops each ampersand that has a following character and keeps that character, so "&&x" gives
// "&x" and "&File" gives "File". A lone trailing ampersand stays.
QString stripMnemonic(QString text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The size a text takes in a font, line breaks kept.
QSize textSize(const QFontMetrics& fm, const QString& text) {
    // The huge bounding rectangle never constrains the text, so the size comes from the text and
    // its line breaks alone.
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

// Holds the window being checked and gathers fault lines in problems. Call checkCaption and walk
// from the window; the public members need no other order.
class Checker {
public:
    explicit Checker(QWidget* window) : window_(window) {}

    QStringList problems;

    // Checks w itself first, then its shown direct children as a group, then recurses into each of
    // them. Widgets that descends rejects are measured but their parts are not visited.
    void walk(QWidget* w) {
        checkSelf(w);
        if (!descends(w)) return;
        QList<QWidget*> shown;
        const auto children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* c : children) {
            // Separate windows, widgets hidden relative to the window and zero-sized widgets draw
            // nothing inside this window, so they take no part in the size or overlap checks.
            if (c->isWindow() || !c->isVisibleTo(window_) || c->size().isEmpty()) continue;
            // A child with this object name is left out of the walk entirely, together with
            // everything under it.
            if (c->objectName() == QLatin1String("oxNonClient")) continue;
            shown << c;
        }
        checkSiblings(w, shown);
        for (QWidget* c : shown) walk(c);
    }

    // A direct ToxForm child means the skin draws the caption. Without one, the window manager's
    // title is measured instead.
    void checkCaption() {
        const auto* form = window_->findChild<skin::ToxForm*>(QString(), Qt::FindDirectChildrenOnly);
        if (!form) return checkWindowManagerTitle();
        // A disabled skin, or one with no border, draws no caption, so there is nothing to
        // measure.
        if (!form->Enabled() || form->BorderStyle() == skin::bsNone) return;
        // Any nonzero shortfall is the number of pixels the caption lacks, and it is reported as
        // it stands.
        if (const int missing = form->CaptionShortfall())
            add(window_, QStringLiteral("caption \"%1\" lacks %2 px").arg(window_->windowTitle()).arg(missing));
    }

private:
    // A window the window manager frames: its title, followed by the program's name,
    // beside the manager's icon and boxes.
    void checkWindowManagerTitle() {
        // The window manager's title text is assumed to be the window title, followed after a dash
        // by the display name unless the two are equal.
        QString title = window_->windowTitle();
        const QString program = QGuiApplication::applicationDisplayName();
        // An empty title is not checked at all, not even for the program name that might still be
        // shown.
        if (title.isEmpty()) return;
        if (title != program) title += QStringLiteral(" \u2014 ") + program;
        // The title is measured in bold title font, plus core::kTitleBarRoom for the frame's icon
        // and buttons, against the window's full width.
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        const int need = QFontMetrics(font).horizontalAdvance(title) + core::kTitleBarRoom;
        if (need > window_->width())
            add(window_, QStringLiteral("title \"%1\" needs a %2 px window, has %3").arg(title).arg(need).arg(window_->width()));
    }

    // Each fault line is the widget's path from the window, a colon, and the description.
    void add(const QWidget* w, const QString& what) { problems << pathOf(w, window_) + QStringLiteral(": ") + what; }

    // Widgets whose children are their own working parts are measured as a whole.
    static bool descends(const QWidget* w) {
        // QScrollArea is itself a QAbstractScrollArea, so it is tested first; otherwise the
        // content it scrolls would never be visited.
        if (qobject_cast<const QScrollArea*>(w)) return true;
        return !(qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
                 qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w) ||
                 qobject_cast<const QMenuBar*>(w) || qobject_cast<const QAbstractButton*>(w));
    }

    // Pictures laid under the other widgets of their parent.
    // (A label without text or picture draws nothing at all.)
    static bool isBackground(const QWidget* w) {
        // Only a label with empty text counts as background, whether or not it shows a picture.
        // Such labels are skipped in sibling checks on both sides of a pair.
        const auto* label = qobject_cast<const QLabel*>(w);
        return label && label->text().isEmpty();
    }

    // Whether w covers a line of the text area's text (in their parent's coordinates).
    static bool coversText(const QPlainTextEdit* edit, const QWidget* w) {
        const QRect over = w->geometry();
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
            const QString text = b.text();
            // first is the count of leading whitespace. For "   abc", 6 minus 3 gives 3. A block
            // that is empty or all blank has first equal to its size and is skipped.
            const qsizetype first = text.size() - QString(text).remove(QRegularExpression(QStringLiteral("^\\s+"))).size();
            if (first == text.size()) continue;
            QTextCursor c(b);
            c.setPosition(b.position() + int(first));
            const QRect start = edit->cursorRect(c);
            c.setPosition(b.position() + int(text.size()));
            const QRect end = edit->cursorRect(c);
            // The line's rectangle runs from the top-left of the cursor at the first visible
            // character to the bottom-right of the cursor at the block's end. It is mapped from
            // the viewport into the parent's coordinates so that it matches the sibling's
            // geometry.
            const QRect line(edit->viewport()->mapTo(edit->parentWidget(), start.topLeft()),
                             edit->viewport()->mapTo(edit->parentWidget(), end.bottomRight()));
            if (line.intersects(over)) return true;
        }
        return false;
    }

    // Two siblings overlap when their geometries intersect. When one of them is a plain text area,
    // the other counts only if it lies over a line of actual text, so a widget placed over the
    // area's blank part is allowed.
    static bool overlap(const QWidget* a, const QWidget* b) {
        if (!a->geometry().intersects(b->geometry())) return false;
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(a)) return coversText(edit, b);
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(b)) return coversText(edit, a);
        return true;
    }

    void checkSiblings(QWidget* parent, const QList<QWidget*>& shown) {
        // True when parent is a scroll area's content widget, whose grandparent is the area
        // itself, with the viewport between them. Scrolled content may be larger than the space
        // that shows it.
        const bool scrolled = parent->parentWidget() && qobject_cast<QScrollArea*>(parent->parentWidget()->parentWidget());
        for (int i = 0; i < shown.size(); ++i) {
            QWidget* a = shown[i];
            if (isBackground(a)) continue;
            // The sticks-out test is skipped for scrolled content and for children of scroll
            // areas, because they are shown through a moving viewport.
            if (!scrolled && !qobject_cast<QAbstractScrollArea*>(parent) && !parent->rect().contains(a->geometry()))
                add(a, QStringLiteral("sticks out of its parent (%1 in %2x%3)")
                           .arg(rectText(a->geometry()))
                           .arg(parent->width())
                           .arg(parent->height()));
            // Each pair is tested once, with j starting after i, and the fault is filed under the
            // earlier widget of the pair.
            for (int j = i + 1; j < shown.size(); ++j) {
                QWidget* b = shown[j];
                if (isBackground(b)) continue;
                if (overlap(a, b))
                    add(a, QStringLiteral("overlaps %1 (%2 and %3)").arg(nameOf(b), rectText(a->geometry()), rectText(b->geometry())));
            }
        }
    }

    static QString rectText(const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    // Reports a fault when either dimension is too small. Fitting in width alone does not hide a
    // missing height.
    void needs(const QWidget* w, const QString& text, QSize need, QSize have) {
        if (need.width() > have.width() || need.height() > have.height())
            add(w, QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
                       .arg(text)
                       .arg(need.width())
                       .arg(need.height())
                       .arg(have.width())
                       .arg(have.height()));
    }

    // Only the first matching class is checked. The skinned custom button is skipped before the
    // button checks so that none of them measures it.
    void checkSelf(QWidget* w) {
        if (auto* l = qobject_cast<QLabel*>(w)) return checkLabel(l);
        if (w->inherits("skin::ToxCustomButton")) return;
        if (auto* b = qobject_cast<QPushButton*>(w)) return checkPushButton(b);
        if (auto* b = qobject_cast<QCheckBox*>(w)) return checkIndicatorButton(b, QStyle::SE_CheckBoxContents);
        if (auto* b = qobject_cast<QRadioButton*>(w)) return checkIndicatorButton(b, QStyle::SE_RadioButtonContents);
        if (auto* b = qobject_cast<QToolButton*>(w)) return checkToolButton(b);
        if (auto* g = qobject_cast<QGroupBox*>(w)) return checkGroupBox(g);
        if (auto* t = qobject_cast<QTabBar*>(w)) return checkTabBar(t);
        if (auto* c = qobject_cast<QComboBox*>(w)) return checkCombo(c);
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return checkSpinBox(s);
        if (auto* t = qobject_cast<QTableView*>(w)) return checkGrid(t);
    }

    void checkLabel(QLabel* l) {
        const QString text = l->text();
        // A label showing a picture draws no text, so its text is not measured.
        if (text.isEmpty() || !l->pixmap().isNull()) return;
        // The space for text is the contents rectangle shrunk by the margin on every side, then by
        // a positive indent on the side the text is aligned to.
        QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const int indent = l->indent() > 0 ? l->indent() : 0;
        if (l->alignment() & Qt::AlignLeft) cr.setLeft(cr.left() + indent);
        if (l->alignment() & Qt::AlignRight) cr.setRight(cr.right() - indent);
        // AutoText counts as rich text only when Qt::mightBeRichText says so, the same rule QLabel
        // follows.
        const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            // With word wrap, the document is laid out at the label's width, so usually only the
            // height can overflow. Without it, the ideal single-line width is compared.
            if (l->wordWrap()) doc.setTextWidth(cr.width());
            const QSize need(int(std::ceil(l->wordWrap() ? doc.size().width() : doc.idealWidth())), int(std::ceil(doc.size().height())));
            return needs(l, doc.toPlainText(), need, cr.size());
        }
        // A label strips its mnemonic ampersand only when it has a buddy. Without one, the
        // ampersands are shown and measured as written.
        const QString shown = l->buddy() ? stripMnemonic(text) : text;
        const QFontMetrics fm(l->font());
        const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignLeft | Qt::AlignTop;
        // A wrapped text is measured at the label's own width. An unwrapped one is given a width
        // it can never reach.
        const QSize need = fm.boundingRect(QRect(0, 0, l->wordWrap() ? cr.width() : 100000, 100000), flags, shown).size();
        needs(l, shown, need, cr.size());
    }

    void checkPushButton(QPushButton* b) {
        if (b->text().isEmpty()) return;
        // The option copies the button's flat and default state, icon and text, so that the
        // style's contents rectangle leaves out exactly the frame and margins this button gets.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        if (b->isFlat()) opt.features |= QStyleOptionButton::Flat;
        if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const QString text = stripMnemonic(b->text());
        QSize need = textSize(b->fontMetrics(), text);
        // An icon adds its width plus 4 px of spacing before the text.
        if (!b->icon().isNull()) need.rwidth() += b->iconSize().width() + 4;
        needs(b, text, need, contents.size());
    }

    void checkIndicatorButton(QAbstractButton* b, QStyle::SubElement element) {
        if (b->text().isEmpty()) return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect contents = b->style()->subElementRect(element, &opt, b);
        const QString text = stripMnemonic(b->text());
        // The contents rectangle runs from the indicator to the right edge.
        const QSize have(b->width() - contents.left(), b->height());
        needs(b, text, textSize(b->fontMetrics(), text), have);
    }

    void checkToolButton(QToolButton* b) {
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
        // The toolbar's extension button is skipped.
        if (b->objectName() == QLatin1String("qt_toolbar_ext_button")) return;
        const QString text = stripMnemonic(b->text());
        QSize need = textSize(b->fontMetrics(), text);
        // 4 px of margin is added beside the text, and the icon's height or width plus spacing is
        // added according to the button style.
        need.rwidth() += 4;
        if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) need.rheight() += b->iconSize().height();
        if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) need.rwidth() += b->iconSize().width() + 4;
        // The style's own frame and margins (style sheet padding included) come on top of a text-only button.
        if (b->toolButtonStyle() == Qt::ToolButtonTextOnly || b->icon().isNull()) need.setWidth(std::max(need.width(), b->sizeHint().width()));
        needs(b, text, need, b->size());
    }

    // The title is measured against the whole group box, 16 px wider than its text width, and is
    // one font line high.
    void checkGroupBox(QGroupBox* g) {
        if (g->title().isEmpty()) return;
        const QString text = stripMnemonic(g->title());
        const QFontMetrics fm(g->font());
        // The title starts a few pixels in from the left edge.
        needs(g, text, QSize(fm.horizontalAdvance(text) + 16, fm.height()), g->size());
    }

    void checkTabBar(QTabBar* t) {
        const QFontMetrics fm(t->font());
        // Half of the style's horizontal tab space is added to each title. A space of 24 px adds
        // 12 px.
        const int space = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
        for (int i = 0; i < t->count(); ++i) {
            const QString text = stripMnemonic(t->tabText(i));
            const QRect r = t->tabRect(i);
            // A tab that leaves the bar's rectangle is reported as cut, in addition to the size
            // check that follows.
            if (!t->rect().contains(r)) add(t, QStringLiteral("tab \"%1\" is cut by the tab bar's edge").arg(text));
            needs(t, text, QSize(fm.horizontalAdvance(text) + space / 2, fm.height()), r.size());
        }
    }

    void checkCombo(QComboBox* c) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        // Each item is compared with the edit field, the part left after the frame and the
        // drop-down arrow. Empty items are skipped.
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const QFontMetrics fm(c->font());
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            if (text.isEmpty()) continue;
            needs(c, text, QSize(fm.horizontalAdvance(text) + 4, fm.height()), field.size());
        }
    }

    void checkSpinBox(QAbstractSpinBox* s) {
        QStyleOptionSpinBox opt;
        opt.initFrom(s);
        opt.frame = s->hasFrame();
        opt.buttonSymbols = s->buttonSymbols();
        // The up and down buttons are included only when shown, so that the edit field's rectangle
        // leaves room for them only then.
        opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
        if (s->buttonSymbols() != QAbstractSpinBox::NoButtons) opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        const QRect field = s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s);
        const QString text = s->text();
        if (text.isEmpty()) return;
        // The line edit inside keeps a margin of two pixels on either side.
        const QFontMetrics fm(s->font());
        needs(s, text, QSize(fm.horizontalAdvance(text) + 4, fm.height()), field.size());
    }

    // Measures headers, cells and the total extent of rows and columns. Rows are capped at
    // kMaxRows; a table without a model is skipped.
    void checkGrid(QTableView* t) {
        QAbstractItemModel* m = t->model();
        if (!m) return;
        // A shown grid line takes one pixel of each cell's width and height.
        const int grid = t->showGrid() ? 1 : 0;
        const int rows = std::min(m->rowCount(), kMaxRows);
        const QString name = nameOf(t);

        QHeaderView* top = t->horizontalHeader();
        if (!top->isHidden()) {
            const QFontMetrics fm(top->font());
            const int margin = top->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, top);
            for (int c = 0; c < m->columnCount(); ++c) {
                if (t->isColumnHidden(c)) continue;
                const QString text = m->headerData(c, Qt::Horizontal).toString();
                if (text.isEmpty()) continue;
                // The style's measure (style sheet fonts included) unless the title is shorter
                // than the shortest section the header allows.
                const int hint = top->sectionSizeHint(c);
                // A section hint larger than the header's minimum section size is used as it
                // stands. Otherwise the hint may just be that minimum, so the text width plus a
                // margin on each side is used. Example: with hint 30 and minimum 40, the text is
                // measured.
                const int width = hint > top->minimumSectionSize() ? hint : fm.horizontalAdvance(text) + 2 * margin;
                const QSize need(width, fm.height());
                if (need.width() > top->sectionSize(c) || need.height() > top->height())
                    add(t, QStringLiteral("header \"%1\" needs %2x%3, has %4x%5")
                               .arg(text)
                               .arg(need.width())
                               .arg(need.height())
                               .arg(top->sectionSize(c))
                               .arg(top->height()));
            }
        }
        QHeaderView* side = t->verticalHeader();
        // Only the last visible-count row's label is measured, taken as the widest vertical header
        // label.
        if (!side->isHidden() && rows > 0) {
            const QFontMetrics fm(side->font());
            const int margin = side->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, side);
            const QString widest = m->headerData(rows - 1, Qt::Vertical).toString();
            if (fm.horizontalAdvance(widest) + 2 * margin > side->width())
                add(t, QStringLiteral("row number \"%1\" needs %2 px, has %3").arg(widest).arg(fm.horizontalAdvance(widest) + 2 * margin).arg(side->width()));
        }

        // The shared option gives the delegate the table's font and a left, vertically centred
        // text, so its size hint is for display text only.
        QStyleOptionViewItem base;
        base.initFrom(t);
        base.font = t->font();
        base.fontMetrics = QFontMetrics(base.font);
        base.showDecorationSelected = true;
        base.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        base.decorationPosition = QStyleOptionViewItem::Left;
        base.features = QStyleOptionViewItem::HasDisplay;
        // Each column is told once, with its widest cell that does not fit.
        struct Worst {
            QString text;
            QSize need, have;
            int cells = 0;
        };
        std::map<int, Worst> worst;
        for (int r = 0; r < rows; ++r) {
            if (t->isRowHidden(r)) continue;
            for (int c = 0; c < m->columnCount(); ++c) {
                if (t->isColumnHidden(c)) continue;
                const QModelIndex index = m->index(r, c);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty()) continue;
                QStyleOptionViewItem opt = base;
                const QSize hint = t->itemDelegateForIndex(index)->sizeHint(opt, index);
                const QVariant fontData = index.data(Qt::FontRole);
                // A cell's own font, completed from the table's font, sets the needed height. The
                // width comes from the delegate's hint.
                const QFont font = fontData.isValid() ? fontData.value<QFont>().resolve(t->font()) : t->font();
                const QSize have(t->columnWidth(c) - grid, t->rowHeight(r) - grid);
                const QSize need(hint.width(), QFontMetrics(font).height());
                if (need.width() <= have.width() && need.height() <= have.height()) continue;
                Worst& w = worst[c];
                // Counts every misfitting cell in the column and keeps the widest. The count was
                // already raised in the condition, so it survives the reassignment. Example:
                // misfits 50, 80 and 60 px wide keep 80 with a count of 3.
                if (w.cells++ == 0 || need.width() > w.need.width()) w = {text, need, have, w.cells};
            }
        }
        // std::map yields columns in ascending order, so faults come out left to right.
        for (const auto& [c, w] : worst)
            add(t, QStringLiteral("column \"%1\": \"%2\" needs %3x%4, has %5x%6 (%7 cells)")
                       .arg(m->headerData(c, Qt::Horizontal).toString(), w.text)
                       .arg(w.need.width())
                       .arg(w.need.height())
                       .arg(w.have.width())
                       .arg(w.have.height())
                       .arg(w.cells));

        // What the grid holds but cannot show for want of a scroll bar.
        const QSize view = t->viewport()->size();
        // Row heights are summed only when the vertical scroll bar is forced off. Otherwise extra
        // rows can be scrolled to.
        if (t->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            int height = 0;
            for (int r = 0; r < rows; ++r)
                if (!t->isRowHidden(r)) height += t->rowHeight(r);
            if (height > view.height())
                add(t, QStringLiteral("rows need %1 px in a %2 px grid without a vertical scroll bar").arg(height).arg(view.height()));
        }
        // Every column shows at the default size (a scroll bar is for a window made smaller).
        int width = 0;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!t->isColumnHidden(c)) width += t->columnWidth(c);
        // The column total is compared with the viewport whatever the horizontal scroll bar policy
        // is.
        if (width > view.width()) add(t, QStringLiteral("columns need %1 px in a %2 px wide grid").arg(width).arg(view.width()));
    }

    QWidget* window_;
};

// A report's text as it stands on the page: the text's own width where the item has
// none, in millimetres.
QRectF drawnRect(const reports::PlacedItem& i, QPaintDevice* device) {
    // Metrics are taken for the given device so that pixel advances scale by its logical DPI. At
    // 96 dpi, one pixel is 25.4/96, about 0.265 mm.
    const QFontMetricsF fm(reports::toQFont(i.font), device);
    const double toMm = 25.4 / device->logicalDpiX();
    QRectF r = i.rect;
    double width = 0;
    for (const QString& line : i.text.split(QLatin1Char('\n'))) width = std::max(width, fm.horizontalAdvance(line) * toMm);
    const int lines = int(i.text.count(QLatin1Char('\n'))) + 1;
    // Without its own width, the item is as wide as its longest line. Right-aligned text ends at
    // the item's left edge, and centred text is centred on it.
    if (r.width() <= 0) {
        r.setWidth(width);
        if (i.alignment & Qt::AlignRight) r.moveRight(i.rect.left());
        if (i.alignment & Qt::AlignHCenter) r.moveLeft(i.rect.left() - width / 2);
    }
    // Without its own height, the item is one font line per text line, the count being the
    // newlines plus one.
    if (r.height() <= 0) r.setHeight(fm.height() * lines * toMm);
    return r;
}

}  // namespace

// Caption faults come first, then the widget tree in walk order.
QStringList misfits(QWidget* window) {
    Checker c(window);
    c.checkCaption();
    c.walk(window);
    return c.problems;
}

QStringList misfits(const reports::LaidOutReport& report) {
    // The image is used only as a paint device for font metrics. Its resolution is set to the
    // report's pixels per inch, with 0.0254 m to an inch, so that widths convert like the
    // layout's.
    QImage device(8, 8, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(reports::kPixelsPerInch / 0.0254));
    device.setDotsPerMeterY(qRound(reports::kPixelsPerInch / 0.0254));
    const double toMm = 25.4 / device.logicalDpiX();
    QStringList out;
    // A fault of a band's item is told once, on the first page it shows on.
    QSet<QString> told;
    // The key is built from band, name and text, so an item that repeats on every page is told
    // only for the first page with that fault.
    const auto tell = [&out, &told](int page, const QString& key, const QString& what) {
        if (told.contains(key)) return;
        told.insert(key);
        out << QStringLiteral("page %1 ").arg(page) + what;
    };
    // Rounding of the layout's pixel positions to millimetres.
    constexpr double kSlack = 0.05;
    for (const reports::LaidOutPage& page : report.pages) {
        struct Drawn {
            const reports::PlacedItem* item;
            QRectF rect;
        };
        std::vector<Drawn> texts;
        for (const reports::PlacedItem& i : page.items) {
            // Only text items with visible text are measured. All of them take part in the overlap
            // test.
            if (i.kind != reports::PlacedItem::Kind::Text || i.text.trimmed().isEmpty()) continue;
            const QRectF r = drawnRect(i, &device);
            texts.push_back({&i, r});
            // The overflow test applies to single-line items with a width of their own. A zero
            // width already means the text's width, and multi-line items are not checked.
            if (i.rect.width() > 0 && !i.multiLine) {
                const QFontMetricsF fm(reports::toQFont(i.font), &device);
                double width = 0;
                for (const QString& line : i.text.split(QLatin1Char('\n'))) width = std::max(width, fm.horizontalAdvance(line) * toMm);
                if (width > i.rect.width() + kSlack)
                    tell(page.number, i.band + i.name + i.text,
                         QStringLiteral("%1/%2: \"%3\" needs %4 mm, has %5 mm")
                             .arg(i.band, i.name, i.text)
                             .arg(width, 0, 'f', 1)
                             .arg(i.rect.width(), 0, 'f', 1));
            }
        }
        // Each pair of texts on the page is tested once. The overlap must exceed the slack in both
        // directions, so edges that touch after rounding are not reported.
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                const QRectF common = texts[a].rect.intersected(texts[b].rect);
                if (common.width() > kSlack && common.height() > kSlack)
                    tell(page.number, texts[a].item->band + texts[a].item->name + texts[a].item->text + texts[b].item->name + texts[b].item->text,
                         QStringLiteral("%1/%2 \"%3\" runs into %4/%5 \"%6\"")
                             .arg(texts[a].item->band, texts[a].item->name, texts[a].item->text, texts[b].item->band,
                                  texts[b].item->name, texts[b].item->text));
            }
    }
    return out;
}

}  // namespace fit
