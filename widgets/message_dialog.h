#pragma once
// The one path of every question and error box: a modal message dialog of a given
// type and buttons, centred over a window, with its default button chosen by name.
// Tests replace the dialog through MessageDialogService.
#include <QList>
#include <QPair>
#include <QString>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace core {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = QList<TMsgDlgBtn>;

// Results, one per button kind.
enum ModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10, mrHelp = 11
};

// The name of a button kind: "Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore",
// "All", "NoToAll", "YesToAll", "Help".
QString buttonName(TMsgDlgBtn button);
int resultOf(TMsgDlgBtn button);

struct MessageRequest {
    QString text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons;
    TMsgDlgBtn defaultButton = mbOK;
    int helpContext = 0;
    QWidget* window = nullptr;
};

class MessageDialogService {
public:
    virtual ~MessageDialogService() = default;
    // Shows the dialog modally and returns the ModalResult of the button pressed.
    virtual int show(const MessageRequest& request) = 0;
};

// Room a window manager's title bar takes beside the title: the window icon and the
// minimise, maximise and close boxes.
constexpr int kTitleBarRoom = 120;
// Fills a message box for the request: icon, title, text (selectable, so that a path
// in it can be copied), buttons (named by their button names) and the default; the box is made wide enough for its title. Returns
// each button with the result it gives.
QList<QPair<QAbstractButton*, int>> fillMessageBox(QMessageBox& box, const MessageRequest& request);

// Who a box belongs to and whether it stays on top: a window of ours that stays on top
// and shows (the ZIP search, the state map, a list) would cover a box of the ordinary
// layer, whatever the box is centred over. Such a box stays on top too and belongs to
// the active window when that is one of them, else to window's own.
struct BoxStacking {
    QWidget* owner = nullptr;
    bool staysOnTop = false;
};
BoxStacking boxStacking(QWidget* window);

// Installs a replacement (tests); nullptr restores the real dialog.
void setMessageDialogService(MessageDialogService* service);
MessageDialogService& messageDialogService();

// Shows the dialog centred over window and returns the button pressed.
int showMessageDialog(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton,
                      int helpContext, QWidget* window);
// As showMessageDialog; pending
// events are processed after it closes, so the window beneath repaints first.
int MessageDlgCentered(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton,
                       int helpContext, QWidget* window);

// Makes the data layer's errors (datasets/error_report.h) show as error boxes over the
// active window. The program and its tests call it once, after the application object.
void showDataErrorsInMessageBoxes();

// Top-left corner that centres a box of the given size over window (integer division
// truncating toward zero; negative offsets are kept).
struct Placement {
    int left;
    int top;
};
Placement centredOver(int windowLeft, int windowTop, int windowWidth, int windowHeight, int width, int height);

}  // namespace core
