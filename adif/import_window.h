#pragma once
// The ADIF import window: three steps to pick a file, have it cut down to its USA
// county QSOs when needed, and choose the automatic or the county-by-county import;
// then the chosen import runs in the same window.
#include "adif/automatic_import.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QStatusBar;

namespace Ui {
class TForm17;
}

namespace core {
class DataSet;
}

namespace adif {

class TForm22;

// What the import window needs of the logging window; the program fills it in.
struct LoggingWindowAccess {
    // The logging window: the window opens centred over it, and the warnings about the
    // file are centred on it. Without it the window's parent stands in.
    QWidget* window = nullptr;
    // True while LoTW confirmations count (the logging window's LOTWvalid1 is checked).
    std::function<bool()> lotwValid;
    // Recounts the scores of every state (the logging window's UpdateScore).
    std::function<void()> updateScore;
    // Hides the logging window's scores panel PanScore.
    std::function<void()> hideScorePanel;
    // The window closed: the logging window gives back the commands it keeps off while
    // an import is open.
    std::function<void()> updateCommandsAfterImport;
};

class TForm17 : public QDialog, private AutomaticImportHost {
    Q_OBJECT
public:
    explicit TForm17(LoggingWindowAccess loggingWindow, QWidget* parent = nullptr);
    ~TForm17() override;

    // The extract window of the second step; without one the window makes its own.
    void setExtractWindow(TForm22* form) { form22_ = form; }

    // The file dialog: given the window and the folder to start in, the chosen
    // path, or an empty text when the user cancelled. Tests replace it.
    std::function<QString(QWidget* parent, const QString& folder)> chooseAdifFile;

    // How the first step reads the chosen file (tests listen to its pieces).
    FileReading fileReading;

    // The chosen ADIF file (the extract, once one has been made).
    QString AdifPath;
    // The kind of the confirmation the selective import is writing.
    QString ConfirmKind;

    // Text of a status-bar panel (0 to 3).
    QString statusText(int panel) const;
    // Shows how far an import has come: the progress bar and the status-bar panels.
    void showProgress(const ImportProgress& progress);
    // True while an import runs (the window cannot be left then).
    bool importRunning() const { return running_; }

public slots:
    void Button1Click();
    void FilterYetMouseUp();
    void FilterDoMouseDown();
    void FilterDoMouseUp();
    void AutoImpMouseUp();
    void SelectImpMouseUp();
    void SelectNeedMouseUp();
    void lotw1Click();
    void button4Click();
    // The automatic import.
    void button2Click();
    // The selective import.
    void Button3Click();
    void ComboCTYChange();
    void confClick();
    void workClick();
    void allClick();
    void Button5Click();
    void ButtDoneClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // AutomaticImportHost
    bool eqslTaken() const override;
    bool lotwTaken() const override;
    void confirmationTagMissing(ConfirmationSource source) override;
    void progress(const ImportProgress& progress) override;
    void recordsImported(const ImportCounters& counters) override;

    void FormShow();
    void showImportFolder();
    void FormClose();
    QWidget* mainWindow() const;
    void setStep(int step, bool open);
    void setPanelOpen(QWidget* panel, bool open, const QColor& openColour);
    void uncheckChoices(std::initializer_list<const char*> names);
    void startProgress(qsizetype lines);
    void setStatus(int panel, const QString& text);
    // Sizes the status-bar panels to their texts within the bar.
    void fitStatusPanels();
    bool panelsFitBar() const;
    void scoreUpdate();
    void showScores();
    void showError(const QString& message);
    void inform(const QString& message);
    // Runs work; the message of the error that ended it, or an empty text.
    static QString failureOf(const std::function<void()>& work);

    // Selective import.
    void setUpSelectivePanel();
    void setSelectiveButtons(bool enabled);
    void setPassFilter(const QString& extra);
    void importSelectedQso();
    void Importa();
    void messIMPORT(const QString& prefix);
    void closePassTable();
    void endSelectiveImport();

    std::unique_ptr<Ui::TForm17> ui;
    LoggingWindowAccess logging_;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusPanels_[4] = {};
    TForm22* form22_ = nullptr;
    std::unique_ptr<TForm22> ownForm22_;
    std::unique_ptr<core::DataSet> ADOPass;
    QString passSigla_;   // the county picked in ComboCTY
    QString passCounty_;
    bool running_ = false;
};

}  // namespace adif
