/*
 * Builds a URL-encoded form body from five values and posts it. SendWebFormMail joins the two
 * steps, and PostFormData reports only whether the post succeeded.
 */
#include "online/web_form.h"

#include "online/http_client.h"

namespace online {

namespace {

// Works on UTF-8 bytes. Each byte up to the blank, each byte from DEL up, and each of % & = + #
// becomes % and two upper-case hex digits, so "a b" gives "a%20b" and "é" gives "%C3%A9".
QByteArray formValue(const QString& value) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : value.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        const bool escape = c <= 0x20 || c >= 0x7F || c == '%' || c == '&' || c == '=' || c == '+' || c == '#';
        if (escape) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

QByteArray WebFormBody(const QString& subject, const QString& name, const QString& call, const QString& email,
                       const QString& text) {
    return "oggetto=" + formValue(subject) + "&myname=" + formValue(name) + "&mycall=" + formValue(call) +
           "&email=" + formValue(email) + "&testo=" + formValue(text) + "%0D%0A";
}

bool SendWebFormMail(const QString& url, const QString& subject, const QString& name, const QString& call,
                     const QString& email, const QString& text) {
    return PostFormData(url, WebFormBody(subject, name, call, email, text));
}

bool PostFormData(const QString& url, const QByteArray& body) {
    HttpClient client(requestSettings());
    return client.post(url.toUtf8(), body, "application/x-www-form-urlencoded").ok;
}

}  // namespace online
