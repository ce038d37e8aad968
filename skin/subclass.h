#pragma once
// Puts an object in front of a window's event handling: while Enabled, every event
// of the control passes through WndProc first, which may act on it and either finish
// it (true) or let the control handle it as before (false). Switching Enabled off, or
// destroying the object, gives the control its own handling back.
#include <QObject>
#include <QPointer>

class QWidget;

namespace skin {

class ToxBaseSubClass : public QObject {
    Q_OBJECT
public:
    explicit ToxBaseSubClass(QObject* owner = nullptr);
    ~ToxBaseSubClass() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    QWidget* Control() const { return control_; }
    // A different, non-null control becomes the one hooked.
    void SetControl(QWidget* control);

protected:
    virtual bool WndProc(QEvent* event);
    // Called after Enabled changed.
    virtual void Changed() {}
    // Hooks the control again, keeping Enabled.
    virtual void Rehook();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hook();
    void Unhook();

    bool enabled_ = false;
    bool hooked_ = false;
    QPointer<QWidget> control_;
};

}  // namespace skin
