#pragma once
// The MRC card window: up to five cards of the selected station drawn as pictures,
// one shown at a time, saved as bitmaps into the MRCs folder or printed.
#include "reports/mrc_cards.h"
#include "reports/report_commands.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace Ui {
class TForm21;
}

namespace reports {

// What one card prints as: the card picture at its size on the screen, 10 mm in from
// the top left of an A4 sheet.
LaidOutReport mrcCardPrintout(const QImage& card);

class TForm21 : public QDialog {
    Q_OBJECT
public:
    // Reads the QSOs that choice selects through the named connection when shown.
    // print: the printer dialog and printing (empty: the program's printer dialog).
    TForm21(MrcChoice choice, QString connection, QWidget* parent = nullptr, PrintWithDialog print = {});
    ~TForm21() override;

    // The worked station's base call, set by each card drawn.
    QString CardCall;
    // Card k (1 to 5) as it is drawn now.
    const QImage& card(int k) const { return cards_.at(static_cast<size_t>(k - 1)); }

public slots:
    void Button1Click();
    void Button2Click();
    // The five card buttons: shows the card of the button's number.
    void Bmrc1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    // Draws card k from the selected QSOs, its first QSO at offset.
    void MRCpreview(int k, int offset);
    bool MRCprint(int k);
    QLabel* image(int k) const;
    QPushButton* button(int k) const;
    void showError(const QString& text);

    std::unique_ptr<Ui::TForm21> ui;
    MrcChoice choice_;
    QString connection_;
    PrintWithDialog print_;
    std::vector<MrcRow> rows_;
    std::array<QImage, kMrcCardsMax> cards_;
};

}  // namespace reports
