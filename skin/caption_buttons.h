#pragma once
// The buttons that the skinned form puts in its caption bar (roll up, help, start,
// stay on top, and custom ones described by text lines), and the one hint window
// that shows their hints.
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

class QLabel;
class QPainter;
class QTimer;

namespace skin {

// One caption button. It lives in the caption: it has bounds in window coordinates,
// is painted into the caption bar and gets the mouse from the skinned form.
class TNCButton : public QObject {
    Q_OBJECT
public:
    enum Kinds { kRollUp = 0, kHelp = 1, kStart = 2, kOnTop = 3 };

    TNCButton(QObject* owner, int kind);

    int Kind() const { return kind_; }
    int ImageIndex = -1;
    bool Shown = true;
    bool Enabled = true;
    int Gap = 0;
    QString Caption;
    QString Hint;
    QImage Glyph;
    QImage DownGlyph;
    bool ParentFont = true;
    QFont Font;
    QRect Bounds;

    bool Pressed() const { return pressed_; }
    bool StateDown() const { return stateDown_; }
    // The toggled state of a button that stays down (stay on top).
    bool Down() const { return down_; }
    void SetDown(bool down);

    virtual QString HintText() const;
    // The hit rule of the caption buttons: x up to but not including the right edge,
    // y up to and including the bottom edge.
    bool Inside(QPoint windowPos) const;

    void MouseDown(QPoint windowPos);
    // screenRect: the button's bounds on the screen, for its hint.
    void MouseMove(QPoint windowPos, const QRect& screenRect);
    void MouseUp(QPoint windowPos);

    void Paint(QPainter& painter, const QFont& captionFont, const QList<QPixmap>& images) const;

signals:
    void Clicked();
    void NeedsPaint();

private:
    int kind_;
    bool pressed_ = false;
    bool stateDown_ = false;
    bool down_ = false;
};

// A button of a custom caption line: its hint is its own, and a pop-up menu of the
// window may be named for it.
class TNCCustomButton : public TNCButton {
    Q_OBJECT
public:
    explicit TNCCustomButton(QObject* owner) : TNCButton(owner, -1) {}
    QString PopupName;
    QString HintText() const override { return Hint; }
};

// The hint window of the caption buttons, one for the whole program: it shows a
// button's hint after the hint pause, hides it after the hide pause, and cancels
// when the pointer leaves the button.
class TNCHint : public QObject {
    Q_OBJECT
public:
    static constexpr int HintPause = 500;
    static constexpr int HintHidePause = 2500;
    static constexpr int TrackInterval = 250;
    // Hints longer than this many pixels wrap at blanks.
    static constexpr int MaxHintWidth = 100;

    static TNCHint& Instance();

    void ActivateHintFor(const QString& text, const QRect& screenRect);
    void CancelHint();
    QString Text() const { return text_; }
    bool Showing() const;
    QWidget* Window() const;
    QTimer* ShowTimer() const { return showTimer_; }
    // The timer ticks, reachable for tests.
    void ShowTimerTick();
    void HideTimerTick();
    void TrackTimerTick();

private:
    TNCHint();
    ~TNCHint() override;

    QString text_;
    QRect rect_;
    QTimer* showTimer_;
    QTimer* hideTimer_;
    QTimer* trackTimer_;
    QLabel* window_ = nullptr;
};

// The size of the hint window for a text: as wide as its longest line, lines broken at
// blanks beyond MaxHintWidth, plus the margin all round.
QSize HintSize(const QString& text, const QFont& font, int margin);

// The pictures of the standard caption buttons (10 by 10).
QImage CaptionGlyph(const char* name);

}  // namespace skin
