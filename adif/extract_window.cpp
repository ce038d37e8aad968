/*
 * A modal dialog that previews an ADIF file, writes its USA county QSOs to the path extractPathFor
 * gives, and previews that extract. extractFor stores the file, runs exec and, only if
 * Button1Click finished and called accept, hands back the extract's name and path. FormShow fills
 * the first preview on each show the program asks for; an empty first preview makes Button1Click
 * refuse to extract.
 */
#include "adif/extract_window.h"

#include "adif/adif_reader.h"
#include "adif/hourglass.h"
#include "adif/import_input.h"
#include "adif/usa_extract.h"
#include "widgets/functions.h"
#include "ui_extract_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QShowEvent>
#include <algorithm>
#include <climits>

namespace adif {

TForm22::TForm22(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::TForm22>()) {
    ui->setupUi(this);
    setFixedSize(617, 425);
    ui->pbar->hide();
    connect(ui->Button1, &QPushButton::clicked, this, &TForm22::Button1Click);
}

TForm22::~TForm22() = default;

// Clears extracted_, so a dialog reused for a second file starts as not yet extracted.
void TForm22::setFile(QWidget* importWindow, const QString& fileName, const QString& path) {
    importWindow_ = importWindow;
    fileName_ = fileName;
    path_ = path;
    extracted_ = false;
}

bool TForm22::extractFor(QWidget* importWindow, QString& fileName, QString& path) {
    setFile(importWindow, fileName, path);
    exec();
    if (!extracted_) return false;
    fileName = fileName_;
    path = path_;
    return true;
}

void TForm22::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only a
    // show the program asks for reloads the preview.
    if (!event->spontaneous()) FormShow();
}

void TForm22::FormShow() {
    showHourglass();
    core::center(this, importWindow_ ? importWindow_ : parentWidget());
    ui->Memo1->clear();
    ui->Memo2->clear();
    ui->pbar->hide();
    ui->Label1->setText(QStringLiteral("USA county QSOs: "));
    setWindowTitle(QStringLiteral(" Extract USA Counties from file ") + fileName_);
    QString text;
    try {
        text = filePreview(path_, true);
    } catch (const ImportError& e) {
        showDefaultCursor();
        core::MessageDlgCentered(e.message(), core::mtError, {core::mbOK}, core::mbOK, 0, this);
        // Memo1 stays empty after a failed preview, which is the condition Button1Click checks
        // before extracting.
        return;
    }
    ui->Memo1->setPlainText(text);
    showDefaultCursor();
}

void TForm22::Button1Click() {
    if (ui->Memo1->document()->isEmpty()) {
        core::MessageDlgCentered(QStringLiteral("Open first the file ADIF"), core::mtInformation, {core::mbOK}, core::mbOK, 0,
                                 this);
        return;
    }
    const QString target = extractPathFor(path_);
    int records = 0;
    QString extractText;
    try {
        qsizetype lines = 0;
        {
            AdifFile file(path_);
            lines = summariseAdif(file).lines;
        }
        // The bar takes an int range, so a line count past INT_MAX is capped.
        ui->pbar->setRange(0, static_cast<int>(std::min<qsizetype>(lines, INT_MAX)));
        ui->pbar->setValue(0);
        ui->pbar->show();
        ui->Memo2->clear();
        showHourglass();
        QElapsedTimer sinceShown;
        sinceShown.start();
        records = writeUsaCountyExtract(path_, target, [&](qsizetype linesRead, int kept) {
            // Updates at most every 100 ms, so the bar and label cost little on a large file.
            if (sinceShown.elapsed() < 100) return;
            sinceShown.restart();
            ui->pbar->setValue(static_cast<int>(std::min<qsizetype>(linesRead, ui->pbar->maximum())));
            if (kept > 0) ui->Label1->setText(QStringLiteral("USA county QSOS: ") + QString::number(kept));
            // Repaints the window mid-extraction while keeping out clicks and keys, so Go cannot
            // be pressed again during the run.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        extractText = filePreview(target, false);
    } catch (const ImportError& e) {
        ui->pbar->hide();
        showDefaultCursor();
        core::MessageDlgCentered(e.message(), core::mtError, {core::mbOK}, core::mbOK, 0, this);
        return;
    }
    ui->pbar->setValue(ui->pbar->maximum());
    ui->Memo2->setPlainText(extractText);
    if (records > 0) ui->Label1->setText(QStringLiteral("USA county QSOS: ") + QString::number(records));
    ui->pbar->hide();
    showDefaultCursor();

    const QString name = extractFileName(fileName_);
    // The file as this system writes it, on a line of its own.
    core::MessageDlgCentered(QStringLiteral("QSOs with USA county stations have been extracted and a file") + QLatin1Char('\r') +
                                 QDir::toNativeSeparators(target) + QLatin1Char('\r') + QStringLiteral("has been created"),
                             core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
    // From here the dialog describes the extract, which extractFor copies into its caller's
    // fileName and path.
    fileName_ = name;
    path_ = target;
    extracted_ = true;
    accept();
}

}  // namespace adif
