#pragma once
// The previous-QSOs window: lists the logged QSOs of the county chosen in the entry
// panel, finds a call among them and deletes single QSOs from the log.
#include "logbook/state_tabs.h"

#include <QDialog>
#include <QString>
#include <QVariantList>
#include <memory>

namespace Ui {
class TForm9;
}

namespace logbook {

// The grid frame of the previous-QSOs window: a county-grid frame that shows log rows.
class LogGridFrame : public TFrame4 {
    Q_OBJECT
public:
    explicit LogGridFrame(QWidget* parent = nullptr) : TFrame4(false, parent) {}
};

// The query of the log rows shown for a county.
struct PreviousQsoQuery {
    QString sql;
    QVariantList values;
};
// typedCounty: the entry panel's county field; stateCode: the state of the entry panel's
// tab, empty on the all-states tab; currentSigla and currentCounty: the state and county of
// the current county row, matched exactly when nothing is typed.
PreviousQsoQuery previousQsoQuery(const QString& typedCounty, const QString& stateCode, const QString& currentSigla,
                                  const QString& currentCounty);

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
    ~TForm9() override;

    // Runs Qlog again for the county (see previousQsoQuery; the current county comes from
    // Qcty). False when the query failed (the error has been shown).
    static bool queryPreviousQsos(const QString& typedCounty, const QString& stateCode, QWidget* errorOwner = nullptr);
    // The menu command: queries the county's QSOs and shows the window modally.
    void showPreviousQsos(const QString& typedCounty, const QString& stateCode);

    // Leaves Qlog holding the whole log, ordered by county and call.
    static void queryWholeLog(QWidget* errorOwner = nullptr);

public slots:
    void Edit1Change();
    void SpeedButton1Click();
    void Button1Click();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void bindGrid();
    void unbindGrid();
    void enableCommands();

    std::unique_ptr<Ui::TForm9> ui;
    bool searching_ = false;
};

}  // namespace logbook
