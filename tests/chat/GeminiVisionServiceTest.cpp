/*
 * Checks how an image and a question become either a Gemini request or an on-device text reading.
 * With a key stored, analyzeImage posts the file's bytes to the configured base URL and turns the
 * reply, or the failure, into one line of user-facing text; without a key it reads the picture
 * with tesseract. Tests that want the network path call useServer() first, and those for local
 * reading leave it out. Files live in the temporary home provided by the base fixture, and the
 * server's log shows what was sent, or that nothing was.
 */
#include "services/chat/GeminiVisionService.h"

#include "platform/CancelToken.h"
#include "platform/UserDefaults.h"
#include "support/FakeHttpServer.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <functional>

namespace {

const QString kEndpoint = QStringLiteral("/v1beta/models/gemini-2.0-flash:generateContent");
// The slash, space, plus and ampersand would need escaping inside a URL. Comparing the received
// header with this exact text shows that the key travels unchanged.
const QString kKey = QStringLiteral("AIza-test key/with+odd&chars");

class GeminiVisionServiceTest : public TestHomeFixture {
protected:
    // Sets both the address and the key. It is not part of the fixture's setup because a stored
    // key alone decides between Gemini and local reading. It also overwrites any key set earlier,
    // so a test with a special key must set it afterwards.
    void useServer()
    {
        GeminiVisionService::baseUrlSetting.set(server.baseUrl());
        GeminiVisionService::setApiKey(kKey);
    }

    // Contents need not be a real image: the Gemini path sends the bytes without decoding them. A
    // failed write is reported but does not stop the test.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = testHome.path(name);
        EXPECT_TRUE(writeTestFile(path, bytes));
        return path;
    }

    // A white picture with `word` in large black letters (empty: no text at all).
    QString drawPicture(const QString& name, const QString& word)
    {
        QImage image(900, 260, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so the background must be filled before drawing,
        // and also when no word is drawn.
        image.fill(Qt::white);
        if (!word.isEmpty()) {
            // The painter lives only inside this block. It has to finish with the image before the
            // image is saved below.
            QPainter painter(&image);
            QFont font(QStringLiteral("DejaVu Sans"));
            // A size in pixels keeps the letters equally large whatever the screen resolution,
            // which keeps them readable for OCR.
            font.setPixelSize(120);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(image.rect(), Qt::AlignCenter, word);
        }
        const QString path = testHome.path(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    FakeHttpServer server;
};

TEST_F(GeminiVisionServiceTest, SendsTheImageInlineWithTheKeyInAHeader)
{
    useServer();
    // The length is given because the data contains a zero byte. Without it, the array would end
    // after 22 bytes and the last two would go untested.
    const QByteArray bytes("\x89PNG fake image bytes \x00\xff", 24);
    const QString path = writeFile("shot.png", bytes);
    server.setReply("POST", kEndpoint,
                    FakeHttpServer::json(R"({"candidates":[{"content":{"parts":[{"text":"A login form."}]}}]})"));

    const QString result = GeminiVisionService::analyzeImage(path, "What is shown?").text;
    EXPECT_EQ(result, "✅ **Gemini Vision** (shot.png)\n\nA login form.");

    const auto requests = server.requests("POST", kEndpoint);
    ASSERT_EQ(requests.size(), 1);
    const auto& request = requests.first();
    // An empty query shows that the key is not in the URL; the next check finds it in the header.
    EXPECT_TRUE(request.query.isEmpty());
    EXPECT_EQ(request.header("x-goog-api-key"), kKey.toUtf8());
    EXPECT_EQ(request.header("Content-Type"), "application/json");

    // The whole body is compared, so an extra field would fail as well. The order of the parts
    // matters, question first and image second, while the order of keys inside an object does not.
    const QJsonObject expected{
        {"contents",
         QJsonArray{QJsonObject{
             {"parts",
              QJsonArray{QJsonObject{{"text", "What is shown?"}},
                         QJsonObject{{"inline_data",
                                      QJsonObject{{"mime_type", "image/png"},
                                                  {"data", QString::fromLatin1(bytes.toBase64())}}}}}}}}}};
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), expected);
    // The key is kept as a secret, not as a setting.
    EXPECT_FALSE(UserDefaults::standard().contains(GeminiVisionService::kApiKeyAccount));
}

TEST_F(GeminiVisionServiceTest, SentQuestionIsTheDefaultOrTheMaskedText)
{
    useServer();
    // The upper-case extension must still give image/jpeg. The type is taken from the name, as the
    // content is no JPEG.
    const QString path = writeFile("Photo.JPG", "jpeg");
    server.setReply("POST", kEndpoint, FakeHttpServer::json(R"({"candidates":[{"content":{"parts":[{"text":"x"}]}}]})"));

    GeminiVisionService::analyzeImage(path, "").text;
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonArray parts = QJsonDocument::fromJson(server.requests().first().body)
                                 .object()["contents"].toArray()[0].toObject()["parts"].toArray();
    // An empty question is replaced by this default text, so the request always has a text part.
    EXPECT_EQ(parts[0].toObject()["text"].toString(),
              "Describe this image in detail. Read any visible text (OCR). List objects, colors, and context.");
    EXPECT_EQ(parts[1].toObject()["inline_data"].toObject()["mime_type"].toString(), "image/jpeg");

    // A secret typed into the question is masked before it leaves the machine.
    GeminiVisionService::analyzeImage(path, "Why does login fail? api_key=abc123").text;
    ASSERT_EQ(server.requests().size(), 2);
    const QJsonArray masked = QJsonDocument::fromJson(server.requests().last().body)
                                  .object()["contents"].toArray()[0].toObject()["parts"].toArray();
    // The whole "api_key=abc123" is replaced, name included, while the words before it stay.
    EXPECT_EQ(masked[0].toObject()["text"].toString(), "Why does login fail? [SECRET_REDACTED]");
}

TEST_F(GeminiVisionServiceTest, RepliesBecomeThePartTexts)
{
    useServer();
    const QString path = writeFile("a.png", "png");
    // 299 ASCII bytes and a two-byte character: the 300-byte cut splits it.
    const QByteArray split = R"({"x":")" + QByteArray(293, 'a') + "\xc3\xa9\"}";
    const QByteArray blocked = R"({"candidates":[{"finishReason":"SAFETY"}]})";
    // The body decides the message, not the status. An error with a message shows that message,
    // another JSON object is quoted up to 300 bytes, and anything that is no object counts as
    // empty, as with the 502 page. In the split case, 6 + 293 bytes precede the two-byte
    // character; the cut leaves half of it, and the quote is then dropped entirely.
    const struct {
        FakeHttpServer::Reply reply;
        QString expected;
    } cases[] = {
        {FakeHttpServer::json(R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key."}})", 400),
         "❌ Gemini API: API key not valid. Please pass a valid API key."},
        {FakeHttpServer::json(blocked), "❌ Unexpected Gemini format: " + QString::fromUtf8(blocked)},
        {FakeHttpServer::json(split), "❌ Unexpected Gemini format: "},
        {FakeHttpServer::json(R"({"error":{"code":500}})", 500),
         R"(❌ Unexpected Gemini format: {"error":{"code":500}})"},
        {FakeHttpServer::json("", 200), "❌ Empty Gemini response"},
        {FakeHttpServer::json("<html>Bad Gateway</html>", 502), "❌ Empty Gemini response"},
        {FakeHttpServer::json("[1,2]"), "❌ Empty Gemini response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Each row queues one reply and makes one call, so replies and rows stay in step.
        server.enqueue("POST", kEndpoint, c.reply);
        const ToolResult result = GeminiVisionService::analyzeImage(path, "q");
        EXPECT_EQ(result.text, c.expected);
        // These failures must also be marked as such, even where the HTTP status was 200.
        EXPECT_FALSE(result.ok);
    }
}

TEST_F(GeminiVisionServiceTest, TransportFailuresAndBadSettings)
{
    const QString path = writeFile("a.png", "png");
    // Only the key is set here, since useServer() would point the address at a server that is
    // running.
    GeminiVisionService::setApiKey(kKey);
    QString closedUrl;
    {
        // The inner scope ends the server's life but keeps its address, which leaves a port where
        // nobody listens and the connection is refused.
        FakeHttpServer gone;
        closedUrl = gone.baseUrl();
    }
    GeminiVisionService::baseUrlSetting.set(closedUrl);
    EXPECT_EQ(GeminiVisionService::analyzeImage(path, "q").text, "❌ Gemini: The connection was refused.");

    useServer();
    server.setReply("POST", kEndpoint, FakeHttpServer::json("{}"));
    CancelToken cancel;
    // Cancelled before the call starts. The server has "{}" ready, which would give a format
    // error, so the message shows that the cancellation won.
    cancel.cancel();
    EXPECT_EQ(GeminiVisionService::analyzeImage(path, "q", &cancel).text, "❌ Gemini: The request was cancelled.");

    GeminiVisionService::baseUrlSetting.set(QStringLiteral("not a url"));
    EXPECT_EQ(GeminiVisionService::analyzeImage(path, "q").text, "❌ Bad Gemini URL");

    // A key with a line break would add a header of its own: it is never sent.
    useServer();
    // Must follow useServer(), which would otherwise put the ordinary key back.
    GeminiVisionService::setApiKey("key\r\nX-Injected: 1");
    EXPECT_EQ(GeminiVisionService::analyzeImage(path, "q").text, "❌ Bad Gemini URL");
    // The log covers the whole test, so this also shows that the cancelled call never reached the
    // server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GeminiVisionServiceTest, MissingFileAndUnreadableData)
{
    const QString missing = testHome.path("nope.png");
    // Asked once without a key and once with one. The same answer both times shows that the file
    // check does not depend on which reader would be used.
    EXPECT_EQ(GeminiVisionService::analyzeImage(missing, "q").text, "❌ Image not found: " + missing);
    useServer();
    EXPECT_EQ(GeminiVisionService::analyzeImage(missing, "q").text, "❌ Image not found: " + missing);
    // A folder exists but holds no image data.
    EXPECT_EQ(GeminiVisionService::analyzeImage(testHome.home(), "q").text, "❌ Could not read image data");
    EXPECT_TRUE(server.requests().isEmpty());
}

// A plain TEST, as the mapping needs neither files nor a server. Its suite name differs from the
// fixture's because Google Test does not allow TEST and TEST_F to share one suite.
TEST(GeminiVisionService, MediaTypesByExtension)
{
    // The extension is matched in any case and read from the last path component, so the folder in
    // "dir.jpg/h.png" has no say. Whatever is not listed as JPEG, GIF or WebP is sent as
    // image/png, including HEIC, BMP and names without an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "image/jpeg"}, {"b.JPEG", "image/jpeg"}, {"c.Jpg", "image/jpeg"},
        {"d.gif", "image/gif"},  {"e.WEBP", "image/webp"}, {"f.heic", "image/png"},
        {"g.BMP", "image/png"},  {"noext", "image/png"},   {"dir.jpg/h.png", "image/png"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(GeminiVisionService::mimeType(path), type) << path;
}

TEST_F(GeminiVisionServiceTest, WithoutAKeyTheWordIsReadOnDevice)
{
    const QString path = drawPicture("word.png", "DUZIVE");
    const QString result = GeminiVisionService::analyzeImage(path, "Which word?").text;
    // The frame around the text is compared exactly, but the recognised word only by contains(),
    // since OCR may add blanks or line breaks.
    EXPECT_TRUE(result.startsWith("✅ **Local vision (tesseract OCR)** — word.png\n\nUser question: Which word?\n"
                                  "\n**Text detected:**\n"))
        << result.toStdString();
    EXPECT_TRUE(result.contains("DUZIVE")) << result.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GeminiVisionServiceTest, OnDeviceReadingWithoutTextOrImage)
{
    const QString blank = drawPicture("blank.png", "");
    // With an empty question the "User question" line is left out, and a picture without text
    // gives a hint in place of the result.
    EXPECT_EQ(GeminiVisionService::analyzeImage(blank, "").text,
              "✅ **Local vision (tesseract OCR)** — blank.png\n\n**Text detected:**\n"
              "(none — try adding a Gemini API key in Settings → Media for full photo understanding)");

    // Of 450 characters, 400 are kept. The line break expected right after them makes the check
    // fail for a longer cut as well.
    const QString longQuestion = QString(450, u'q');
    EXPECT_TRUE(GeminiVisionService::localMacVision(blank, longQuestion).text
                    .contains("\nUser question: " + QString(400, u'q') + "\n\n**Text detected:**"));

    // The name says PNG but the content is text. Local reading must decode the picture, so it
    // fails here, unlike the Gemini path.
    const QString notImage = writeFile("notes.png", "just text");
    EXPECT_EQ(GeminiVisionService::analyzeImage(notImage, "").text,
              "❌ Could not load image for local vision: " + notImage);
}

// Only a non-empty text moves the service; anything else reads as the public address.
TEST_F(GeminiVisionServiceTest, BaseUrlFallsBackToThePublicAddress)
{
    // The raw key is used instead of the typed setting because one row has to store a value of the
    // wrong type.
    const QString key = QStringLiteral("ai.geminiBaseURL");
    const QString publicAddress = QStringLiteral("https://generativelanguage.googleapis.com");
    UserDefaults& defaults = UserDefaults::standard();
    struct Case {
        const char* name;
        std::function<void()> store;
        QString expected;
    };
    // The rows share one key, and each store() replaces what the row before left behind.
    const Case cases[] = {
        {"unset", [&] { defaults.remove(key); }, publicAddress},
        {"empty", [&] { defaults.setString(key, QString()); }, publicAddress},
        {"not text", [&] { defaults.setBool(key, true); }, publicAddress},
        {"an address", [&] { defaults.setString(key, QStringLiteral("http://127.0.0.1:9")); },
         QStringLiteral("http://127.0.0.1:9")},
    };
    for (const Case& c : cases) {
        c.store();
        EXPECT_EQ(GeminiVisionService::baseUrl(), c.expected) << c.name;
    }
}

} // namespace
