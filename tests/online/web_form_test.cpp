// The web-form notification: its body, byte for byte, and how it is posted.
#include "loopback_server.h"
#include "online_fixture.h"

#include "online/web_form.h"

using namespace online;
using namespace onlinetest;

namespace {

// Checks that WebFormBody writes the fields in the fixed order oggetto, myname, mycall, email,
// testo, and always ends testo with %0D%0A. Spaces, control characters, non-ASCII bytes and the
// characters that could end a field or change its meaning (&, =, %, +, #) are percent-escaped,
// while other punctuation, letters and digits pass through unchanged. The second test checks that
// SendWebFormMail posts exactly that body once, as a form-encoded POST. It also checks that
// PostFormData returns false when the server does not accept the post.
TEST(WebFormBodyTest, KeepsTheFieldOrderAndEscapesOnlyWhatCouldForgeAField) {
    // The notification sent after an update download.
    EXPECT_EQ(WebFormBody("County Updates", "Mario Rossi", "I1ABC", "mario.rossi@example.it",
                          "Ho scaricato l'aggiornamento USA-CA"),
              QByteArray("oggetto=County%20Updates&myname=Mario%20Rossi&mycall=I1ABC&email=mario.rossi@example.it"
                         "&testo=Ho%20scaricato%20l'aggiornamento%20USA-CA%0D%0A"));

    // Each case changes only the name field, so any change elsewhere in the body shows up as a
    // mismatch.
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"Smith & Sons", "Smith%20%26%20Sons"},
        {"a=b&mycall=K1XXX", "a%3Db%26mycall%3DK1XXX"},
        {"100% + #1", "100%25%20%2B%20%231"},
        {"line\r\nnext\ttab", "line%0D%0Anext%09tab"},
        {"Jos\xc3\xa9", "Jos%C3%A9"},
        {"", ""},
        {"W1AW/P.-_~!*()'@:;,?/", "W1AW/P.-_~!*()'@:;,?/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Decoded from UTF-8, so the two bytes of é become one character, and the body writes that
        // character back as its UTF-8 bytes %C3%A9.
        const QString v = QString::fromUtf8(c.value);
        // The other four fields are single letters that need no escaping, so only the myname part
        // of the expected body varies between cases.
        EXPECT_EQ(WebFormBody("s", v, "c", "e", "t"),
                  QByteArray("oggetto=s&myname=") + c.written + "&mycall=c&email=e&testo=t%0D%0A");
    }
}

TEST_F(OnlineFixture, SendWebFormMailPostsTheFormBody) {
    LoopbackServer server;
    // Only this path is answered, so the post to /nowhere.asp below is refused.
    server.page("/inviamiMail.asp", "<html>grazie</html>");
    EXPECT_TRUE(SendWebFormMail(server.url("/inviamiMail.asp"), "County Updates", "Smith & Sons", "K1ABC",
                                "a=b@example.com", "Ho scaricato"));
    const auto requests = server.requests();
    // Exactly one request is expected, so no extra request is made before or after the post.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // In the email field the '=' becomes %3D while the '@' stays as written, the same rule as the
    // name cases above.
    EXPECT_EQ(requests[0].body,
              "oggetto=County%20Updates&myname=Smith%20%26%20Sons&mycall=K1ABC&email=a%3Db@example.com"
              "&testo=Ho%20scaricato%0D%0A");

    // The answer page is not read, but a refused post is not reported as sent.
    EXPECT_FALSE(PostFormData(server.url("/nowhere.asp"), "x=1"));
}

}  // namespace
