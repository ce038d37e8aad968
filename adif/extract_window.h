#pragma once
// The extract window: cuts the chosen ADIF file down to its USA county QSOs and
// writes them beside it, so that a large log is made small before it is imported.
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TForm22;
}

namespace adif {

class TForm22 : public QDialog {
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);
    ~TForm22() override;

    // The file to cut down: its name as the import window shows it and its path.
    void setFile(QWidget* importWindow, const QString& fileName, const QString& path);
    // Shows the window modally for that file. After a successful Go it returns true
    // and fileName and path name the extract; otherwise they are left as they were.
    bool extractFor(QWidget* importWindow, QString& fileName, QString& path);

    bool extracted() const { return extracted_; }
    QString fileName() const { return fileName_; }
    QString path() const { return path_; }

public slots:
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    std::unique_ptr<Ui::TForm22> ui;
    QWidget* importWindow_ = nullptr;
    QString fileName_;
    QString path_;
    bool extracted_ = false;
};

}  // namespace adif
