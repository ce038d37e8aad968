#pragma once
// The focusable picture push button. Its painter (Painter()) holds the pictures,
// styles and hover/press/toggle state and draws the face; the button adds the focus,
// the keyboard (space, Enter as default button, Escape as cancel button, the
// accelerator letter), the preset kinds and the caption lines. A caption's "||"
// breaks a line.
//
//     auto* b = new skin::ToxButton(parent);
//     b->Painter()->PictureUp()->SetBitmap(QImage(":/zip.bmp"));
#include "skin/graphic_button.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QStringList>

namespace skin {

enum ToxBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose };

// The caption of a button seen as lines: "||" separates them.
class TCaptionStrings {
public:
    explicit TCaptionStrings(QAbstractButton* control) : control_(control) {}

    int Count() const { return Lines().size(); }
    QString Strings(int i) const { return Lines().value(i); }
    QStringList Lines() const { return Split(control_->text()); }
    void Put(int i, const QString& line);
    void Insert(int i, const QString& line);
    void Add(const QString& line) { Insert(Count(), line); }
    void Delete(int i);
    void Clear() { control_->setText(QString()); }

    // The lines of a caption, and the caption of lines, whatever their length.
    static QStringList Split(const QString& caption);
    static QString Join(const QStringList& lines);

private:
    QAbstractButton* control_;
};

class ToxCustomButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToxCustomButton(QWidget* parent = nullptr);
    ~ToxCustomButton() override;

    ToxCustomGraphicButton* Painter() const { return painter_; }

    // Setting a kind other than bkCustom sets Default, Cancel, the caption and the
    // modal result; reading it falls back to bkCustom once any of them changed.
    ToxBtnKind Kind() const;
    void SetKind(ToxBtnKind kind);
    bool Default() const { return default_; }
    void SetDefault(bool on);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    TCaptionStrings& Lines() { return lines_; }
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    // The button's click: help for bkHelp, closing the window for bkClose, else the
    // clicked signal and the modal result passed to a dialog.
    void Click();
    // Can take the keyboard focus now.
    bool CanFocus() const;

    QSize sizeHint() const override;

signals:
    void OnChange();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Enter, Escape and the accelerator: toggles flip and click, menus drop, others click.
    void KeyAction();
    bool HandlesKey(const QKeyEvent* event) const;
    void UpdateDefaultState();
    void WatchWindow();

    ToxCustomGraphicButton* painter_;
    mutable ToxBtnKind kind_ = bkCustom;
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
    bool spaceHeld_ = false;
    TCaptionStrings lines_;
    QPointer<QMenu> popupMenu_;
    QPointer<QWidget> watchedWindow_;
};

// The picture push button that windows place.
class ToxButton : public ToxCustomButton {
    Q_OBJECT
public:
    using ToxCustomButton::ToxCustomButton;
};

}  // namespace skin
