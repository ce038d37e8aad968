#pragma once
// The skinned form: attached to a top-level window, it makes the window frameless and
// draws the caption bar (a colour gradient with the window icon, the title with a
// 3-D text effect, its own caption buttons, the minimize, maximize and close boxes)
// and the frame itself. It moves the window by the caption and by free client area,
// resizes a sizeable window by its frame and by the client's edge zones, rolls the
// window up to its caption bar, keeps it on top, offers its own system menu, shows
// the caption buttons' hints, and can show the window in the notification area.
//
// A window adopts it in its constructor, after its widgets are made:
//
//     auto* oxForm1 = new skin::ToxForm(this);
//     skin::UseProgramLook(oxForm1, skin::oxbRollUp | skin::oxbStart | skin::oxbOnTop);
//
// The window's client area keeps its size: the window grows by the caption and frame.
#include "skin/caption_buttons.h"
#include "skin/caption_geometry.h"
#include "skin/gradient.h"
#include "skin/subclass.h"

#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class QAction;

class QMouseEvent;
class QPainter;
class QSystemTrayIcon;

namespace skin {

class Picture;

enum ToxfOption { oxfActiveGradient = 0x1, oxfInactiveGradient = 0x2, oxfMinMax = 0x4, oxfShowInTaskbar = 0x8 };
Q_DECLARE_FLAGS(ToxfOptions, ToxfOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ToxfOptions)
enum ToxfPictureOption {
    oxfSizeable = 0x1,
    oxfShowPicture = 0x2,
    oxfShowCaption = 0x4,
    oxfShowBorder = 0x8,
    oxfShowSizeCorner = 0x10
};
Q_DECLARE_FLAGS(ToxfPictureOptions, ToxfPictureOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ToxfPictureOptions)
enum TCaptionButton { oxbRollUp = 0x1, oxbHelp = 0x2, oxbStart = 0x4, oxbOnTop = 0x8, oxbCustom = 0x10 };
Q_DECLARE_FLAGS(TCaptionButtons, TCaptionButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCaptionButtons)
enum TMinimizeAction { oxfMinimize, oxfHide, oxfClose, oxfNone };

class ToxForm : public ToxBaseSubClass {
    Q_OBJECT
public:
    // System commands.
    static constexpr int CmRollUp = 3448;
    static constexpr int CmOnTop = 3449;
    static constexpr int ScMinimize = 0xF020;
    static constexpr int ScMaximize = 0xF030;
    static constexpr int ScClose = 0xF060;
    static constexpr int ScRestore = 0xF120;
    static constexpr int ScTaskList = 0xF130;
    static constexpr int ScContextHelp = 0xF180;

    // form: a top-level window; anything else throws std::invalid_argument
    // ("A Form MUST be the owner").
    explicit ToxForm(QWidget* form);
    ~ToxForm() override;

    QWidget* Form() const { return Control(); }

    // The look.
    QColor ActiveGradient() const { return activeGradient_.FirstColor(); }
    QColor InactiveGradient() const { return inactiveGradient_.FirstColor(); }
    void SetActiveGradient(const QColor& c);
    void SetInactiveGradient(const QColor& c);
    QString Caption() const;
    void SetCaption(const QString& caption);
    int ItalicWords() const { return italicWords_; }
    void SetItalicWords(int n) { Store(italicWords_, n, &ToxForm::UpdateMetrics); }
    ToxfOptions Options() const { return options_; }
    void SetOptions(ToxfOptions options);
    T3DEffect ActiveCaption() const { return effects_[0]; }
    T3DEffect ActiveText() const { return effects_[1]; }
    T3DEffect ActiveBorder() const { return effects_[2]; }
    T3DEffect InactiveCaption() const { return effects_[3]; }
    T3DEffect InactiveText() const { return effects_[4]; }
    T3DEffect InactiveBorder() const { return effects_[5]; }
    void SetActiveCaption(T3DEffect e) { SetEffect(0, e); }
    void SetActiveText(T3DEffect e) { SetEffect(1, e); }
    void SetActiveBorder(T3DEffect e) { SetEffect(2, e); }
    void SetInactiveCaption(T3DEffect e) { SetEffect(3, e); }
    void SetInactiveText(T3DEffect e) { SetEffect(4, e); }
    void SetInactiveBorder(T3DEffect e) { SetEffect(5, e); }
    QColor ActiveTextColor() const { return activeTextColor_; }
    QColor InactiveTextColor() const { return inactiveTextColor_; }
    void SetActiveTextColor(const QColor& c) { Store(activeTextColor_, c, &ToxForm::Changed); }
    void SetInactiveTextColor(const QColor& c) { Store(inactiveTextColor_, c, &ToxForm::Changed); }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { Store(alignment_, a, &ToxForm::Changed); }
    quint16 MinWidth = 0, MinHeight = 0, MaxWidth = 400, MaxHeight = 300;
    bool Moveable = true;
    // The window's frame; taken from the window when attached (fixed size: single or
    // dialog, else sizeable; tool windows as such).
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style) { Store(borderStyle_, style, &ToxForm::UpdateMetrics); }
    // The window's own caption boxes, taken from its window flags when attached: the
    // system menu (with the close box and the icon that opens the menu), and the
    // minimize and maximize boxes.
    bool HasSystemMenu() const { return hasSystemMenu_; }
    void SetHasSystemMenu(bool on);
    bool MinMaxBoxes() const { return minMaxBoxes_; }
    void SetMinMaxBoxes(bool on);

    // Caption buttons.
    TCaptionButtons CaptionButtons() const { return captionButtons_; }
    void SetCaptionButtons(TCaptionButtons buttons);
    QStringList CustomButtons() const { return customLines_; }
    void SetCustomButtons(const QStringList& lines);
    int CustomButtonIndex = -1;
    const QList<QPixmap>& Images() const { return images_; }
    void SetImages(const QList<QPixmap>& images);
    TNCButton* OnTopButton() const { return onTopButton_; }
    TNCButton* RollUpButton() const { return rollUpButton_; }
    TNCButton* HelpButton() const { return helpButton_; }
    TNCButton* StartButton() const { return startButton_; }
    const QList<TNCCustomButton*>& CustomButtonList() const { return customButtons_; }
    // The buttons in creation order: stay on top, roll up, help, start, custom ones.
    QList<TNCButton*> Buttons() const;

    bool RollUp() const { return rollUp_; }
    void SetRollUp(bool on);
    bool OnTop() const;
    void SetOnTop(bool on);
    TMinimizeAction MinimizeAction = oxfMinimize;

    // The notification-area icon.
    QIcon TrayIcon() const { return trayIcon_; }
    void SetTrayIcon(const QIcon& icon);
    QString TrayHint() const { return trayHint_; }
    void SetTrayHint(const QString& hint);
    QMenu* TrayMenu() const { return trayMenu_; }
    void SetTrayMenu(QMenu* menu);
    bool TrayEnabled() const { return trayEnabled_; }
    void SetTrayEnabled(bool on);
    ToxfTrayShows TrayShows() const { return trayShows_; }
    void SetTrayShows(ToxfTrayShows shows);
    bool TrayShown() const { return trayShown_; }
    QSystemTrayIcon* Tray() const { return tray_; }
    // The program's main window, for the tray rule (the others count as secondary).
    static void SetMainForm(QWidget* form);

    // The skin picture: shapes the window and paints the client background.
    Picture* SkinPicture() const { return picture_; }
    ToxfPictureOptions PictureOptions() const { return pictureOptions_; }
    void SetPictureOptions(ToxfPictureOptions options);

    // State and geometry.
    bool Active() const { return active_; }
    const CaptionMetrics& Metrics() const { return metrics_; }
    CaptionLayout Layout() const;
    int ButtonsLeft() const { return buttonsLeft_; }
    // How many pixels the caption bar lacks to show the window's title whole (0 when it
    // shows whole).
    int CaptionShortfall() const;
    const QFont& CaptionFont() const { return captionFont_; }
    // The caption font's metrics as the caption text is drawn on the caption bitmap.
    QFontMetrics CaptionTextMetrics() const;
    QMenu* SystemMenu() const { return systemMenu_; }
    QAction* SystemMenuItem(int command) const;
    bool HelpSelecting() const { return helpSelecting_; }

    // What a point of the window (window coordinates) is: caption, client, a sizing
    // edge, a system button, the system menu icon.
    int HitTest(QPoint windowPos) const;
    void SysCommand(int command);
    // Help for a control, as asked with F1 or by the help button.
    void HelpRequest(QWidget* control);
    void ArrangeButtons();
    void UpdateMetrics();
    void UpdateTray();
    void ReshapeWindow();
    // Draws the caption bar and the frame.
    void Paint(QPainter& painter);
    // The caption bar of a state as drawn (the size of the caption area).
    QImage RenderCaption(bool active);

signals:
    void OnRollUp();
    void OnButtonClick(const QString& caption);
    void OnHelpSelect(QWidget* control, int context, bool* cancel);
    void OnTrayClick();
    void OnTrayDblClk();
    void OnMinimize(skin::TMinimizeAction* action);

protected:
    bool WndProc(QEvent* event) override;
    void Changed() override;
    void Rehook() override;

private:
    class Overlay;

    void SetEffect(int index, T3DEffect effect) { Store(effects_[index], effect, &ToxForm::Changed); }
    // Stores a changed value, then redraws or re-measures.
    template <class T>
    void Store(T& member, const T& value, void (ToxForm::*then)()) {
        if (member == value) return;
        member = value;
        (this->*then)();
    }
    void Repaint();
    void ApplyNonClient(bool on);
    QMargins WantedMargins() const;
    void SetNonClientMargins(const QMargins& margins);
    bool FreeClientPoint(QPoint windowPos) const;
    bool PassiveChildAt(QPoint windowPos) const;
    TNCButton* ButtonAt(QPoint windowPos) const;
    bool MousePress(QMouseEvent* e, bool doubleClick);
    bool MouseMove(QMouseEvent* e);
    bool MouseRelease(QMouseEvent* e);
    void StartMove(QPoint globalPos);
    void StartResize(int zone, QPoint globalPos);
    void EndHelpSelect();
    void DrawCaptionText(QPainter& p, QRect r, const QColor& colour, T3DEffect effect, const QColor& stateText);
    void DrawSystemButtons(QPainter& p, const CaptionLayout& l);
    void DrawBorder(QPainter& p, const CaptionLayout& l, T3DEffect effect);
    void DrawCaptionEffect(QPainter& p, const CaptionLayout& l, T3DEffect effect);
    void RebuildSystemMenu();
    void CustomButtonClick(TNCCustomButton* button);
    void RollUpCheck();
    void SyncNativePosition();
    bool ShapeActive() const;

    TGradient activeGradient_, inactiveGradient_;
    int italicWords_ = 1;
    ToxfOptions options_ = oxfActiveGradient | oxfInactiveGradient;
    T3DEffect effects_[6] = {ox3Normal, ox3Normal, ox3Normal, ox3Normal, ox3Normal, ox3Normal};
    QColor activeTextColor_, inactiveTextColor_;
    TAlignment alignment_ = taLeftJustify;
    TBorderStyle borderStyle_ = bsSizeable;
    bool minMaxBoxes_ = true;
    bool hasSystemMenu_ = true;
    TCaptionButtons captionButtons_ = oxbRollUp | oxbHelp | oxbStart | oxbOnTop | oxbCustom;
    QStringList customLines_;
    QList<QPixmap> images_;

    TNCButton* onTopButton_;
    TNCButton* rollUpButton_;
    TNCButton* helpButton_;
    TNCButton* startButton_;
    QList<TNCCustomButton*> customButtons_;

    bool active_ = false;
    CaptionMetrics metrics_;
    QFont captionFont_;
    int buttonsLeft_ = 0;
    QMargins nonClient_;
    bool applied_ = false;
    bool wasFrameless_ = false;
    Overlay* overlay_ = nullptr;

    bool rollUp_ = false;
    bool rolling_ = false;
    int rolledFromHeight_ = 0;
    int rolledFromMinHeight_ = 0;
    QString rollUpItemText_;

    QMenu* systemMenu_;
    QIcon trayIcon_;
    QString trayHint_;
    QPointer<QMenu> trayMenu_;
    bool trayEnabled_ = false;
    ToxfTrayShows trayShows_;
    bool trayShown_ = false;
    QSystemTrayIcon* tray_ = nullptr;

    Picture* picture_;
    ToxfPictureOptions pictureOptions_ = oxfSizeable | oxfShowPicture;
    bool reshaping_ = false;

    // Mouse tracking of the non-client parts.
    enum class Drag { None, Move, Resize, SystemButton, CaptionButton };
    Drag drag_ = Drag::None;
    int dragZone_ = HTNOWHERE;
    QPoint dragStart_;
    QRect dragGeometry_;
    QPointer<TNCButton> pressedButton_;
    bool sizingCursor_ = false;
    bool helpSelecting_ = false;
};

// The look of the program's windows: flat caption and frame, raised title text in
// navy (grey while inactive) on a light sky-blue gradient, centred, no italics, and
// the given caption buttons.
void UseProgramLook(ToxForm* form, TCaptionButtons buttons = {});

}  // namespace skin
