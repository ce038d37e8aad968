#pragma once
// The web-form notification: a form body posted to a script on the update server.
#include <QByteArray>
#include <QString>

namespace online {

// The form body: "oggetto=" subject "&myname=" name "&mycall=" call "&email=" e-mail
// "&testo=" text "%0D%0A". Blanks are written "%20"; "%", "&", "=", "+", "#", control
// characters and non-ASCII bytes (UTF-8) inside a value are percent-encoded, so a
// value can never add or end a field. Everything else passes unchanged.
QByteArray WebFormBody(const QString& subject, const QString& name, const QString& call, const QString& email,
                       const QString& text);

// Posts WebFormBody(...) to url; true when the server accepted it.
bool SendWebFormMail(const QString& url, const QString& subject, const QString& name, const QString& call,
                     const QString& email, const QString& text);

// Posts body to url with the content type "application/x-www-form-urlencoded" and
// waits for the answer (within the configured request time-out), which is not read.
// True when the server answered with a status below 400.
bool PostFormData(const QString& url, const QByteArray& body);

}  // namespace online
