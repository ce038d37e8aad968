/*
 * Fetches a page on a worker thread with an HttpClient and hands the result to the object's thread
 * through a queued call. Navigate always calls Stop first, which raises the cancel flag, joins the
 * old thread and bumps generation_. The worker carries the generation it started under, and
 * finished drops any result whose generation no longer matches. PageLines turns the raw bytes into
 * the upper-cased lines the lookup parsers read.
 */
#include "online/page_request.h"

#include "online/http_client.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <atomic>
#include <thread>

namespace online {

namespace {

// Tries UTF-8 first; if any sequence is invalid, the whole page is read as Latin-1, which maps
// every byte.
QString decodePage(const QByteArray& page) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(page);
    if (utf8.hasError()) text = QString::fromLatin1(page);
    return text;
}

// A start tag as a browser writes it back: its name and attributes separated by one
// blank, simple attribute values without quotes.
QString tidyStartTag(const QString& tag) {
    static const QRegularExpression name(QStringLiteral("^<([^\\s/>]+)"));
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s=/>]+)(?:\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+))?"));
    static const QRegularExpression simple(QStringLiteral("^([\"'])([A-Za-z0-9_.\\-]+)\\1$"));
    const QRegularExpressionMatch n = name.match(tag);
    QString out = QStringLiteral("<") + n.captured(1);
    // rest is the text between the tag name and the closing '>': for <td  class = "tdr"> it is `
    // class = "tdr"`, which is written back as <td class=tdr>.
    const QString rest = tag.mid(n.capturedEnd(), tag.size() - 1 - n.capturedEnd());
    for (auto it = attribute.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch a = it.next();
        out += u' ' + a.captured(1);
        // An attribute without a value is written bare.
        if (a.capturedStart(2) < 0) continue;
        const QRegularExpressionMatch s = simple.match(a.captured(2));
        // Only quoted values of letters, digits, '_', '.' and '-' lose their quotes; a value such
        // as "a b" keeps them.
        out += u'=' + (s.hasMatch() ? s.captured(2) : a.captured(2));
    }
    return out + u'>';
}

}  // namespace

QStringList PageLines(const QByteArray& page) {
    QString text = decodePage(page);
    // Only text before <html is dropped (when start is 0 nothing precedes it). The +7 keeps the
    // last "</html>" itself and drops what follows it.
    const qsizetype start = text.indexOf(QStringLiteral("<html"), 0, Qt::CaseInsensitive);
    if (start > 0) text.remove(0, start);
    const qsizetype end = text.lastIndexOf(QStringLiteral("</html>"), -1, Qt::CaseInsensitive);
    if (end >= 0) text.truncate(end + 7);

    // Only start tags (a letter right after '<') are rewritten; end tags, comments and the text
    // between tags are copied unchanged.
    static const QRegularExpression startTag(QStringLiteral("<[A-Za-z][^<>]*>"));
    QString tidy;
    tidy.reserve(text.size());
    qsizetype from = 0;
    for (auto it = startTag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        tidy += QStringView(text).mid(from, m.capturedStart() - from);
        tidy += tidyStartTag(m.captured());
        from = m.capturedEnd();
    }
    tidy += QStringView(text).mid(from);

    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = tidy.toUpper().split(lineBreak);
    // A page ending in a line break would otherwise give an empty last line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

struct PageRequest::Job {
    std::atomic<bool> cancel{false};
    std::thread thread;
};

PageRequest::PageRequest(QObject* parent) : QObject(parent) {}

PageRequest::~PageRequest() { Stop(); }

// The generation is bumped first, so a finished call already queued by the old worker is ignored.
// join blocks the caller until the worker notices the flag.
void PageRequest::Stop() {
    ++generation_;
    loading_ = false;
    if (!job_) return;
    job_->cancel = true;
    if (job_->thread.joinable()) job_->thread.join();
    job_.reset();
}

void PageRequest::Navigate(const QByteArray& url) {
    Stop();
    job_ = std::make_unique<Job>();
    loading_ = true;
    const quint64 generation = generation_;
    const HttpSettings settings = pageSettings();
    const std::atomic<bool>* cancel = &job_->cancel;
    // Capturing this relies on Stop in the destructor joining the thread. invokeMethod with this
    // as the context does not run the functor once the object is gone.
    job_->thread = std::thread([this, url, settings, cancel, generation] {
        HttpClient client(settings);
        client.setCancelFlag(cancel);
        HttpResult r = client.get(url);
        // A cancelled request posts nothing.
        if (cancel->load()) return;
        QMetaObject::invokeMethod(
            this, [this, generation, ok = r.ok, body = std::move(r.body), error = r.error] {
                finished(generation, ok, body, error);
            },
            Qt::QueuedConnection);
    });
}

void PageRequest::finished(quint64 generation, bool ok, const QByteArray& body, const QString& error) {
    // Results from an older Navigate are dropped without touching loading_.
    if (generation != generation_) return;
    loading_ = false;
    if (ok)
        emit DocumentComplete(PageLines(body));
    else
        emit NavigateError(error);
}

}  // namespace online
