#pragma once
// The logging window's lookup of a county by city name and state: on the county
// lookup site, with its 12-second time-out, or, when no site is set, in the delivered
// ZIP code table. The logging window owns one, passes it the typed city and the
// active state tab, and connects its signals to its fields.
#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;
class QWidget;

namespace online {

class PageRequest;

class CityLookup : public QObject {
    Q_OBJECT
public:
    // window: the logging window, over which every message is centred.
    CityLookup(QWidget* window, std::function<bool()> internetAvailable, QObject* parent = nullptr);

    bool CitySearching() const { return searching_; }

    // The city button: city is the city field's text, tabName and tabCaption those of
    // the active state tab (its first two characters are the state code).
    void BuCtynameClick(const QString& city, const QString& tabName, const QString& tabCaption);
    void TimerCTYTimer();
    void WebDocumentComplete(const QStringList& lines);

signals:
    // Put the focus on the county field and set its text to county; otherCounties
    // (the table's answer only) are further counties of the city, for the grid.
    void CountyFound(const QString& county, const QStringList& otherCounties);
    // Put the focus on the city field with the caret after its text.
    void CityFocusRequested();
    // Run the ZIP lookup (the user asked for it after a city that was not found).
    void ZipLookupRequested();

private:
    void lookUpInTable(const QString& city, const QString& tabName, const QString& tabCaption);
    // The question after a city that was not found; tabCaption names the state.
    void cityNotFound(const QString& tabCaption);

    QWidget* window_;
    std::function<bool()> internetAvailable_;
    QTimer* TimerCTY;
    PageRequest* Web;
    bool searching_ = false;
    QString city_;
    QString tabName_;
    QString tabCaption_;
};

}  // namespace online
