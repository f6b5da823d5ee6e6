/*
 * Answers a question about an image either over HTTP or by text recognition on this machine,
 * depending on whether apiKey gives any text. analyzeImage first has AgentFileRule read the bytes,
 * and both branches work on those bytes without opening the file again. The remote branch goes
 * through endpointUrl, requestBody, one blocking send and readReply, which turns the reply into
 * the result text. The local branch, shared with localMacVision, ends in localVisionOf, which
 * decodes the bytes and hands the image to TextRecognition.
 */
#include "services/chat/GeminiVisionService.h"

#include "platform/HttpClient.h"
#include "platform/SecretCache.h"
#include "platform/Text.h"
#include "services/chat/TextRecognition.h"
#include "platform/PathText.h"
#include "services/foundation/AgentFileRule.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUtf8StringView>

namespace GeminiVisionService {

namespace {

// Together with kApiKeyAccount this names the stored key, so changing either leaves keys saved
// earlier unfound.
const QString kSecretService = QStringLiteral("DUZIVE");
// Begins with a slash, which is why endpointUrl strips the slashes at the end of the base address.
const QString kEndpointPath = QStringLiteral("/v1beta/models/gemini-2.0-flash:generateContent");
const QString kDefaultQuestion = QStringLiteral(
    "Describe this image in detail. Read any visible text (OCR). List objects, colors, and context.");
constexpr std::chrono::seconds kRequestTimeLimit{120};
// Inline image data is capped at 20 MB by the service; a path may name anything, and an
// image read on this machine is decoded in memory, so it is bounded too.
constexpr qint64 kInlineImageBytes = 20 * 1024 * 1024;
constexpr qint64 kLocalImageBytes = 128 * 1024 * 1024;

// The on-device reading of the image's bytes (nothing: none could be read).
ToolResult localVisionOf(const std::optional<QByteArray>& bytes, const QString& path, const QString& question,
                         const CancelToken* cancel);

QString fileName(const QString& path)
{
    return PathText::lastComponent(path);
}

// A key that would end a header line or smuggle another one in cannot be sent.
bool isSendableHeaderValue(const QString& value)
{
    // Refuses every control character, so a tab fails as well as CR and LF. Characters above 0x7F
    // pass and go out as UTF-8 bytes.
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

std::optional<QUrl> endpointUrl()
{
    QString base = baseUrl();
    while (base.endsWith(u'/'))
        base.chop(1);
    // Strict mode makes a malformed address invalid where the tolerant default would try to repair
    // it.
    const QUrl url(base + kEndpointPath, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

QByteArray requestBody(const QString& question, const QString& mediaType, const QByteArray& image)
{
    // The question and the image are two parts of one content entry, so the model takes them as a
    // single message.
    const QJsonObject textPart{{QStringLiteral("text"), question}};
    const QJsonObject imagePart{
        {QStringLiteral("inline_data"),
         QJsonObject{{QStringLiteral("mime_type"), mediaType},
                     {QStringLiteral("data"), QString::fromLatin1(image.toBase64())}}}};
    const QJsonObject content{{QStringLiteral("parts"), QJsonArray{textPart, imagePart}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("contents"), QJsonArray{content}}})
        .toJson(QJsonDocument::Compact);
}

// The checks run from the outside in: transport, JSON object, the service's own error, then the
// answer. The HTTP status is not looked at here; an error reply is known by its "error" object.
ToolResult readReply(const HttpClient::Response& response, const QString& path)
{
    if (response.error != HttpClient::TransportError::None)
        return ToolResult::failure(QStringLiteral("❌ Gemini: ") + HttpClient::describe(response.error));

    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (response.body.isEmpty() || !document.isObject())
        return ToolResult::failure(QStringLiteral("❌ Empty Gemini response"));
    const QJsonObject reply = document.object();

    // An "error" without a text message falls through to the unexpected format failure at the end,
    // which shows the start of the raw reply.
    const QJsonValue message = reply.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    if (reply.value(QStringLiteral("error")).isObject() && message.isString())
        return ToolResult::failure(QStringLiteral("❌ Gemini API: ") + message.toString());

    // Only the first part of the first candidate is read. A missing key or an empty array gives an
    // undefined value and then an empty object, so the chain needs no checks between its steps and
    // ends in a value that is not a string.
    const QJsonValue text = reply.value(QStringLiteral("candidates"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("content"))
                                .toObject()
                                .value(QStringLiteral("parts"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("text"));
    if (text.isString())
        return ToolResult::success(QStringLiteral("✅ **Gemini Vision** (") + fileName(path) + QStringLiteral(")\n\n")
                                   + text.toString());

    // The start of the raw reply, or nothing when the cut splits a character.
    const QByteArray head = response.body.left(300);
    const QString shown = QUtf8StringView(head).isValidUtf8() ? QString::fromUtf8(head) : QString();
    return ToolResult::failure(QStringLiteral("❌ Unexpected Gemini format: ") + shown);
}

} // namespace

// Names the same entry that apiKey reads and setApiKey writes, so loading it at start-up serves
// them both.
SecretKey apiKeySecret()
{
    return {kSecretService, QLatin1String(kApiKeyAccount)};
}

QString apiKey()
{
    // Having no stored key comes out as empty text, which analyzeImage takes as the sign to read
    // the image locally.
    return SecretCache::shared().read(kSecretService, QLatin1String(kApiKeyAccount)).value().value_or(QString());
}

void setApiKey(const QString& key, QObject* context, std::function<void(bool)> done)
{
    SecretCache& cache = SecretCache::shared();
    if (key.isEmpty())
        cache.remove(kSecretService, QLatin1String(kApiKeyAccount), context, std::move(done));
    else
        cache.set(kSecretService, QLatin1String(kApiKeyAccount), key, context, std::move(done));
}

QString baseUrl()
{
    const QString stored = baseUrlSetting.value();
    return stored.isEmpty() ? baseUrlSetting.defaultValue() : stored;
}

QString mimeType(const QString& path)
{
    // The extension is looked for in the last path component only, so a dot in a folder name does
    // not count.
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    // Everything else is sent as PNG, including a name without a dot: "scan.JPEG" gives
    // image/jpeg, "scan.bmp" and "scan" give image/png.
    return QStringLiteral("image/png");
}

ToolResult analyzeImage(const QString& path, const QString& question, const CancelToken* cancel)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    // Read once, so that the size limit, the choice of branch and the header all rest on the same
    // key even if it is changed during the call.
    const QString key = apiKey();
    // What is hidden from the agent is not read, nor sent anywhere; the bytes come from
    // the descriptor the rule judged.
    const AgentFileRule::ReadForAgent read =
        AgentFileRule::readForAgent(path, key.isEmpty() ? kLocalImageBytes : kInlineImageBytes);
    // The refusal comes before the existence check, so a hidden path is answered with the rule's
    // text and not with whether the file is there.
    if (read.refusal)
        return ToolResult::failure(*read.refusal);
    if (!QFileInfo::exists(p))
        return ToolResult::failure(QStringLiteral("❌ Image not found: ") + p);
    // Missing bytes are not checked before this branch, because localVisionOf reports them itself
    // as an image that could not be loaded.
    if (key.isEmpty())
        return localVisionOf(read.bytes, p, question, cancel);
    if (!read.bytes)
        return ToolResult::failure(QStringLiteral("❌ Could not read image data"));
    const QByteArray& image = *read.bytes;

    // The default question serves the remote request only; the local branch gets the question as
    // typed, and an empty one is left out of its text.
    const QString asked = question.isEmpty() ? kDefaultQuestion : question;
    const std::optional<QUrl> url = endpointUrl();
    if (!url || !isSendableHeaderValue(key))
        return ToolResult::failure(QStringLiteral("❌ Bad Gemini URL"));

    // The key travels in a header, never in the address, which ends up in logs.
    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    request.url = url->toString(QUrl::FullyEncoded);
    request.headers = {{"Content-Type", "application/json"}, {"x-goog-api-key", key.toUtf8()}};
    // What the user typed goes to a third party: no secret of theirs goes with it.
    request.body = requestBody(SecretRedactor::redact(asked), mimeType(p), image);
    request.timeout = kRequestTimeLimit;
    request.cancel = cancel;
    return readReply(HttpClient::send(request), p);
}

QString localVisionHeading()
{
    return QStringLiteral("✅ **Local vision (") + PlatformWords::localTextRecognition() + QStringLiteral(")**");
}

// Reads on this machine whether or not a key is stored, and applies the agent rule itself because
// it does not pass through analyzeImage.
ToolResult localMacVision(const QString& path, const QString& question, const CancelToken* cancel)
{
    const AgentFileRule::ReadForAgent read = AgentFileRule::readForAgent(path, kLocalImageBytes);
    if (read.refusal)
        return ToolResult::failure(*read.refusal);
    return localVisionOf(read.bytes, path, question, cancel);
}

namespace {

ToolResult localVisionOf(const std::optional<QByteArray>& bytes, const QString& path, const QString& question,
                         const CancelToken* cancel)
{
    // The buffer keeps a pointer to this array, so the array has to outlive both the buffer and
    // the reader.
    QByteArray data = bytes.value_or(QByteArray());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // No format is given, so the reader judges by the content, and a wrong file extension does not
    // matter here.
    QImageReader reader(&buffer);
    // Turns a photo upright by its orientation tag before recognition; the reader ignores the tag
    // unless told otherwise.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return ToolResult::failure(QStringLiteral("❌ Could not load image for local vision: ") + path);

    const TextRecognition::Result recognition = TextRecognition::recognize(image, cancel);
    // A failed recognition still gives a success result, with the reason standing where the text
    // would be.
    const QString recognised = recognition.ok ? recognition.lines.join(u'\n')
                                              : QStringLiteral("(OCR failed: ") + recognition.error + u')';

    QString result = localVisionHeading() + QStringLiteral(" — ") + fileName(path) + u'\n';
    // The question is only quoted, up to 400 characters; it has no influence on the recognition.
    if (!question.isEmpty())
        result += QStringLiteral("\nUser question: ") + Text::prefix(question, 400) + u'\n';
    result += QStringLiteral("\n**Text detected:**\n");
    // The hint appears only when recognition worked but found no text, since a failure has filled
    // the string with its reason.
    result += recognised.isEmpty()
        ? QStringLiteral("(none — try adding a Gemini API key in Settings → Media for full photo understanding)")
        : Text::prefix(recognised, 4000);
    return ToolResult::success(result);
}

} // namespace

} // namespace GeminiVisionService
