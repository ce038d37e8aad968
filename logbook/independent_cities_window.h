#pragma once
// The independent-cities window: a reference text on the independent cities of the
// United States and the counties each may be credited to. It stays on top beside the
// logging window; what the user types into the text is never saved.
#include <QDialog>
#include <memory>

namespace Ui {
class TForm16;
}

namespace logbook {

class TForm16 : public QDialog {
    Q_OBJECT
public:
    explicit TForm16(QWidget* parent = nullptr);
    ~TForm16() override;

    // The menu command: shows the window, not modal, on top of the others.
    void showOnTop();

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TForm16> ui;
};

}  // namespace logbook
