/*
 * Makes a 3D model from a text prompt. With a Meshy key, generate3D has tryMeshy3D create a remote
 * task, pollMeshy wait for it, and meshyPollState do one round of status query, download and write
 * to disk. Without a key it has generateImage draw a reference sheet instead and adds advice on
 * getting real 3D export. The Meshy route blocks the calling thread for its whole duration, and
 * its failures come back as the text of a MediaOutcome without a file.
 */
#include "services/media/MediaGenerator.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/media/MediaApiKeys.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaRequests.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace MediaGenerator {

namespace {

// With the 3 s wait before each poll, 90 polls give a task 270 s of waiting. Request time comes on
// top: up to 60 s for a status query and 120 s for a download.
constexpr int kMeshyPollLimit = 90;
constexpr std::chrono::seconds kMeshyPollWait{3};

QString meshyTasksURL()
{
    return serverBase(MediaConfig::meshyURLSetting.value()) + QStringLiteral("/openapi/v2/text-to-3d");
}

// The key goes into the Authorization header only; requests are never logged.
HttpClient::Response meshyRequest(const QString& method, const QString& url, const QString& key,
                                  const QByteArray& body = {})
{
    HttpClient::Request request;
    request.method = method;
    request.url = url;
    request.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + key.toUtf8()));
    // The body and its Content-Type go out with POST only; a body passed along with another method
    // is ignored.
    if (method == QLatin1String("POST")) {
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = body;
    }
    request.timeout = std::chrono::seconds(60);
    // Quitting the application cancels a request in flight instead of waiting out the timeout.
    request.cancel = &WorkPool::shutdownToken();
    return HttpClient::send(request);
}

QJsonObject jsonObject(const QByteArray& body)
{
    // Malformed JSON, or JSON that is not an object, gives an empty object. Callers then find
    // their fields missing and need no separate parse check.
    return QJsonDocument::fromJson(body).object();
}

QString bodyText(const QByteArray& body)
{
    // Stateless treats the body as complete text, so a character cut off at its end counts as an
    // error. The conversion runs when the result is assigned to the QString, which is why
    // hasError() is asked only after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    return decoder.hasError() ? QStringLiteral("Unknown error") : text;
}

// One poll: the outcome once it is decided, the model on disk ("✅ …", its file) or not
// writable there ("❌ …", no file); else the task's status ("SUCCEEDED" while its file
// could not be fetched yet, empty when no readable answer came).
struct MeshyPoll {
    std::optional<MediaOutcome> decided;
    QString status;
};

MeshyPoll meshyPollState(const QString& taskId, const QString& key, const QString& savePath)
{
    const HttpClient::Response answer = meshyRequest(QStringLiteral("GET"), meshyTasksURL() + QLatin1Char('/') + taskId, key);
    // A transport failure leaves both fields empty, so pollMeshy neither stops nor reports failure
    // but asks again after the next wait.
    if (answer.error != HttpClient::TransportError::None)
        return {};
    const QJsonObject task = jsonObject(answer.body);
    const QString status = task.value(QStringLiteral("status")).toString();
    if (status != QLatin1String("SUCCEEDED"))
        return {std::nullopt, status};
    const QString glb = task.value(QStringLiteral("model_urls")).toObject().value(QStringLiteral("glb")).toString();
    if (!formsURL(glb))
        return {std::nullopt, status};
    // Only the file itself counts: an error page is fetched again at the next poll.
    const std::optional<HttpAnswer> download = getSync(glb, 120);
    if (!download || download->status != 200)
        return {std::nullopt, status};
    // Unlike a failed download, a failed write is final: it sets `decided`, and pollMeshy returns
    // it without another try.
    if (const tl::expected<void, QString> written = AtomicFileWriter::write(savePath, download->body); !written)
        return {MediaOutcome{QStringLiteral("❌ Could not save the 3D model to ") + savePath + QStringLiteral(": ") + written.error(),
                             std::nullopt},
                status};
    return {MediaOutcome{QStringLiteral("✅ 3D model GLB → ") + savePath, savePath}, status};
}

MediaOutcome pollMeshy(const QString& taskId, const QString& key, const QString& savePath)
{
    // The task id comes from the service's answer, so the joined URL is checked once, before any
    // time is spent waiting.
    if (!formsURL(meshyTasksURL() + QLatin1Char('/') + taskId))
        return {QStringLiteral("Meshy timed out"), std::nullopt};
    for (int poll = 0; poll < kMeshyPollLimit; ++poll) {
        // The wait comes before the poll, so a task just created gets 3 s before it is first asked
        // about. When sleepFor returns false the loop ends and the caller gets the same text as
        // after the last poll.
        if (!Clock::shared().sleepFor(kMeshyPollWait, &WorkPool::shutdownToken()))
            break;
        MeshyPoll state = meshyPollState(taskId, key, savePath);
        if (state.decided)
            return std::move(*state.decided);
        // FAILED is the only status that ends the loop early. Any other one, an empty one and a
        // SUCCEEDED without its file included, just uses up one of the polls.
        if (state.status == QLatin1String("FAILED"))
            return {QStringLiteral("Meshy 3D generation failed"), std::nullopt};
    }
    return {QStringLiteral("Meshy timed out"), std::nullopt};
}

// The model on disk (its file set), or why not.
MediaOutcome tryMeshy3D(const QString& prompt, const QString& key, const QString& savePath)
{
    const QString url = meshyTasksURL();
    if (!formsURL(url))
        return {QStringLiteral("Bad URL"), std::nullopt};
    const QJsonObject body{{QStringLiteral("mode"), QStringLiteral("preview")},
                           {QStringLiteral("prompt"), prompt},
                           {QStringLiteral("art_style"), QStringLiteral("realistic")}};
    const HttpClient::Response answer
        = meshyRequest(QStringLiteral("POST"), url, key, QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (answer.error != HttpClient::TransportError::None)
        return {HttpClient::describe(answer.error), std::nullopt};
    const QJsonObject created = jsonObject(answer.body);
    QString taskId;
    // Acceptance is judged by the body, not by the HTTP status. {"result":"abc"} and {"id":"abc"}
    // both lead to polling task abc, with "result" winning when both are strings; any other answer
    // is returned as text so that the service's own message is shown.
    if (created.value(QStringLiteral("result")).isString())
        taskId = created.value(QStringLiteral("result")).toString();
    else if (created.value(QStringLiteral("id")).isString())
        taskId = created.value(QStringLiteral("id")).toString();
    else
        return {bodyText(answer.body), std::nullopt};
    return pollMeshy(taskId, key, savePath);
}

} // namespace

MediaOutcome generate3D(const QString& prompt, const QString& style, const std::optional<QString>& savePath)
{
    const QString outputDir = MediaConfig::outputDir();
    QDir().mkpath(outputDir);
    // Taken once so that both default names share it: at 1700000000 they are model_1700000000.glb
    // and ref_1700000000.png.
    const QString seconds = QString::number(Clock::shared().now().toSecsSinceEpoch());
    const QString target = savePath
        ? WorkspaceBoundaryGuard::normalizeWorkspacePath(*savePath)
        : PathText::join(outputDir, QStringLiteral("model_") + seconds + QStringLiteral(".glb"));

    // On the main thread read() answers from the cache only, so a key not cached yet counts as
    // missing there and leads to the reference sheet.
    const QString key = MediaApiKeys::read(MediaApiKeys::kMeshyApiKey);
    if (!key.isEmpty())
        return tryMeshy3D(styledPrompt(prompt, style), key, target);

    // `target` names a GLB file, so the fallback leaves it unused and gives its PNG a name of its
    // own in the output folder.
    const QString reference = PathText::join(outputDir, QStringLiteral("ref_") + seconds + QStringLiteral(".png"));
    ImageRequest sheet;
    sheet.prompt = QStringLiteral("3d model reference sheet, ") + prompt
        + QStringLiteral(", front side top views, white background");
    sheet.style = QStringLiteral("3d");
    sheet.savePath = reference;
    sheet.format = QStringLiteral("png");
    const ImageOutcome image = generateImage(sheet);
    return {image.text
                + QStringLiteral("\n\nFor full 3D .glb/.obj export add Meshy API key in Settings → Media.\nOr install "
                                 "ComfyUI + 3D nodes on GPU server.\nReference image for modeling: ")
                + reference,
            image.file};
}

} // namespace MediaGenerator
