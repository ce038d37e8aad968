#pragma once
// A web page loaded off the GUI thread and handed back to it as a "document
// complete" event, with the page's HTML upper-cased and split into lines the way
// the lookup parsers read it.
#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>

namespace online {

// The lines of a page as the lookup parsers read them: the document from its <html>
// element to its end, start tags written back as a browser does (blanks inside a tag
// collapsed, simple attribute values unquoted: <td class="tdr"> reads <TD CLASS=TDR>),
// upper-cased, split at every line break.
QStringList PageLines(const QByteArray& page);

class PageRequest : public QObject {
    Q_OBJECT
public:
    explicit PageRequest(QObject* parent = nullptr);
    ~PageRequest() override;

    // Starts loading url; a page still loading is dropped.
    void Navigate(const QByteArray& url);
    // Drops the page being loaded, if any: it will not be reported.
    void Stop();
    bool Loading() const { return loading_; }

signals:
    // The page arrived (status below 400).
    void DocumentComplete(const QStringList& lines);
    // The page could not be loaded; no DocumentComplete follows.
    void NavigateError(const QString& error);

private:
    struct Job;
    void finished(quint64 generation, bool ok, const QByteArray& body, const QString& error);

    std::unique_ptr<Job> job_;
    quint64 generation_ = 0;
    bool loading_ = false;
};

}  // namespace online
