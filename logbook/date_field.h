#pragma once
// The QSO date field: "dd/mm/yyyy", typed part by part as it shows.
#include <QDate>
#include <QLineEdit>

namespace logbook {

// A date typed as it shows, with or without its slashes ("05/11/2026", "05112026"): the
// digits fill the day, the month and the year in turn, a click on a part makes the next
// digits replace that part, and the arrow keys step the part. A date that cannot exist
// (31/02) stays as typed: date() is then invalid, for Save to refuse.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date shown; invalid while the text is not a real date of 1900 or later.
    QDate date() const;
    void setDate(const QDate& date);
    // The part typing goes into: 0 day, 1 month, 2 year.
    int currentPart() const { return part_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void choosePart(int part);
    void typeDigit(QChar digit);
    void typeSeparator();
    void clearPart();
    void step(int delta);
    void paste();
    void setPartText(int part, const QString& digits);

    int part_ = 0;
    QString typed_;            // the digits typed into the current part since it was chosen
    bool movedOnByItself_ = false;  // the last digit filled its part and moved on
};

}  // namespace logbook
