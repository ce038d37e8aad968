#include "widgets/message_dialog.h"

#include "datasets/error_report.h"
#include "desktop/platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>

namespace core {

namespace {

struct ButtonKind {
    TMsgDlgBtn button;
    const char* name;
    int result;
    QMessageBox::ButtonRole role;
};

const ButtonKind kButtons[] = {
    {mbYes, "Yes", mrYes, QMessageBox::YesRole},
    {mbNo, "No", mrNo, QMessageBox::NoRole},
    {mbOK, "OK", mrOk, QMessageBox::AcceptRole},
    {mbCancel, "Cancel", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "Abort", mrAbort, QMessageBox::RejectRole},
    {mbRetry, "Retry", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "Ignore", mrIgnore, QMessageBox::AcceptRole},
    {mbAll, "All", mrAll, QMessageBox::YesRole},
    {mbNoToAll, "NoToAll", mrNoToAll, QMessageBox::NoRole},
    {mbYesToAll, "YesToAll", mrYesToAll, QMessageBox::YesRole},
    {mbHelp, "Help", mrHelp, QMessageBox::HelpRole},
};

const char* captionOf(TMsgDlgButtons::value_type b) {
    switch (b) {
    case mbYes: return "&Yes";
    case mbNo: return "&No";
    case mbOK: return "OK";
    case mbCancel: return "Cancel";
    case mbAbort: return "&Abort";
    case mbRetry: return "&Retry";
    case mbIgnore: return "&Ignore";
    case mbAll: return "&All";
    case mbNoToAll: return "N&o to All";
    case mbYesToAll: return "Yes to &All";
    case mbHelp: return "&Help";
    }
    return "";
}

}  // namespace

QList<QPair<QAbstractButton*, int>> fillMessageBox(QMessageBox& box, const MessageRequest& r) {
    switch (r.type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); box.setWindowTitle(QStringLiteral("Warning")); break;
    case mtError: box.setIcon(QMessageBox::Critical); box.setWindowTitle(QStringLiteral("Error")); break;
    case mtInformation: box.setIcon(QMessageBox::Information); box.setWindowTitle(QStringLiteral("Information")); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle(QStringLiteral("Confirm")); break;
    case mtCustom: box.setIcon(QMessageBox::NoIcon); box.setWindowTitle(QApplication::applicationName()); break;
    }
    box.setText(QString(r.text).replace('\r', '\n'));
    // What a box says (a path, a database's error) can be selected and copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QList<QPair<QAbstractButton*, int>> results;
    for (const ButtonKind& k : kButtons) {
        if (!r.buttons.contains(k.button)) continue;
        QPushButton* b = box.addButton(QString::fromLatin1(captionOf(k.button)), k.role);
        b->setObjectName(QString::fromLatin1(k.name));
        results.append({b, k.result});
        if (k.button == r.defaultButton) {
            box.setDefaultButton(b);
            b->setFocus();
        }
    }
    // The box is at least as wide as the title the window manager shows over it (the
    // program's name follows the title there), beside its icon and buttons.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QString shownTitle = box.windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(shownTitle) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return results;
}

namespace {

// A message box that places itself centred over its window once it has its final
// size, which it only knows when it is shown. It belongs to owner, which may be
// another window than the one it is centred over.
class CentredBox : public QMessageBox {
public:
    CentredBox(QWidget* owner, QWidget* window) : QMessageBox(owner), window_(window) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (!window_) return;
        const QRect w = outerGeometry(window_);
        const QSize own = frameGeometry().size();
        const Placement p = centredOver(w.left(), w.top(), w.width(), w.height(), own.width(), own.height());
        moveOnScreen(this, {p.left, p.top});
    }

private:
    QWidget* window_;
};

// The window a box belongs to: the one named, unless it is not on the screen; then the
// window the user works in.
QWidget* ownerOf(QWidget* window) {
    if (window && window->window()->isVisible()) return window->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow() ? QApplication::activeWindow() : window;
}

// The real dialog: a QMessageBox whose buttons carry the button names as object names.
class QtMessageDialog : public MessageDialogService {
public:
    int show(const MessageRequest& r) override {
        QWidget* window = ownerOf(r.window);
        const BoxStacking stacking = boxStacking(window);
        CentredBox box(stacking.owner, window);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, stacking.staysOnTop);
        const QList<QPair<QAbstractButton*, int>> results = fillMessageBox(box, r);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (const auto& [button, result] : results)
            if (button == clicked) return result;
        return r.buttons.contains(mbCancel) ? mrCancel : mrNone;
    }
};

MessageDialogService*& installed() {
    static MessageDialogService* s = nullptr;
    return s;
}

// A window of ours that shows and that the window manager keeps above the others.
bool staysOnTop(const QWidget* w) {
    if (!w || !w->isWindow() || !w->isVisible() || !(w->windowFlags() & Qt::WindowStaysOnTopHint)) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

}  // namespace

BoxStacking boxStacking(QWidget* window) {
    // The active window first: it is the one the user looks at.
    QWidget* active = QApplication::activeWindow();
    if (staysOnTop(active)) return {active, true};
    QWidget* own = window ? window->window() : nullptr;
    if (staysOnTop(own)) return {own, true};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (staysOnTop(w)) return {own ? own : w, true};
    return {own, false};
}

QString buttonName(TMsgDlgBtn button) {
    for (const ButtonKind& k : kButtons)
        if (k.button == button) return QString::fromLatin1(k.name);
    return {};
}

int resultOf(TMsgDlgBtn button) {
    for (const ButtonKind& k : kButtons)
        if (k.button == button) return k.result;
    return mrNone;
}

void setMessageDialogService(MessageDialogService* service) { installed() = service; }

MessageDialogService& messageDialogService() {
    static QtMessageDialog real;
    return installed() ? *installed() : real;
}

int showMessageDialog(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton,
                      int helpContext, QWidget* window) {
    MessageRequest r{text, type, buttons, defaultButton, helpContext, window};
    return messageDialogService().show(r);
}

int MessageDlgCentered(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton,
                       int helpContext, QWidget* window) {
    const int result = showMessageDialog(text, type, buttons, defaultButton, helpContext, window);
    QCoreApplication::processEvents();
    return result;
}

Placement centredOver(int windowLeft, int windowTop, int windowWidth, int windowHeight, int width, int height) {
    return {windowLeft + (windowWidth - width) / 2, windowTop + (windowHeight - height) / 2};
}

namespace {

class MessageBoxReporter : public ErrorReporter {
public:
    void report(const QString& message) override {
        showMessageDialog(message, mtError, {mbOK}, mbOK, 0, QApplication::activeWindow());
    }
};

}  // namespace

void showDataErrorsInMessageBoxes() {
    static MessageBoxReporter reporter;
    setErrorReporter(&reporter);
}

}  // namespace core
