#pragma once
// The state map window: the map of the state chosen on the logging window's entry
// tabs, plain or with its counties coloured by status, the Update that colours it and
// rewrites the state's totals, the label of the county chosen in the logging window
// and a blinking dot on it.
#include "countydb/data_module.h"
#include "reports/state_map.h"
#include "reports/state_map_store.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Ui {
class TForm7;
}

namespace reports {

// What the map window reads from the logging window.
struct StateMapLink {
    std::function<QString()> activeTabName;  // the entry tabs' active page: "INO", "NY", "states"
    std::function<QString()> activeCaption;  // its caption, the state's name
    std::function<QString()> mapMode;        // "map": the plain map; anything else: the coloured map
    std::function<QRect()> mainWindowGeometry;               // the logging window's frame
    std::function<std::optional<MapCounty>()> currentCounty;  // the county query's current row, if any
};

class TForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TForm7(StateMapLink link, QString connection = core::TDm::kCounty, QWidget* parent = nullptr);
    ~TForm7() override;

    // (Re)loads the map of the active entry tab: the caption and size, MAPS/pass.bmp,
    // and the plain map ("map" mode) or the state's coloured map. False when there
    // is no map to show or a file failed (the error has been shown).
    bool MostraForm7();
    // The logging window's map buttons: hide, start the blinking dot, show.
    void showFromLoggingWindow();
    // A county clicked in the logging window's state grid while the window shows:
    // the map is loaded again and, in "map" mode, a worked or confirmed county is
    // labelled under the state's name.
    void labelSelectedCounty();

    // The picture on the screen and the state's built-in map.
    const QImage& picture() const { return picture_; }
    const QImage& StateBitmap() const { return stateBitmap_; }
    QTimer* Timer1 = nullptr;

public slots:
    // Update: colours the counties, rewrites the state's totals, saves the map.
    void SpeedButton3Click();
    void Timer1Timer();

public:
    void setVisible(bool visible) override;

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void FormClose();
    QString stateCode() const;
    // The current county when it lies on this state's map.
    std::optional<MapCounty> countyOnThisMap() const;
    bool loadPicture(const QString& path);
    bool savePicture(const QImage& image, const QString& path);
    void showPicture();
    void applySize();
    void showError(const QString& text);
    void refreshSharedWas(const QString& code);

    std::unique_ptr<Ui::TForm7> ui;
    StateMapLink link_;
    QString connection_;
    QImage stateBitmap_;
    QImage picture_;
    bool dotRed_ = false;  // the brush of the last dot
};

}  // namespace reports
