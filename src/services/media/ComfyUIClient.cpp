/*
 * Renders one picture on a ComfyUI server through blocking HTTP calls. tryComfyUI drives the whole
 * run: it probes the server, lets the GPU policy judge it, queues the graph, polls the history and
 * saves the first image that downloads and decodes. The prompt id from the queue answer ties the
 * steps together, as the history is looked up by it. Each stage can end the run early, and the
 * outcome's flags tell a server that misbehaved from a policy refusal or a time-out.
 */
#include "services/media/ComfyUIClient.h"

#include "platform/Clock.h"
#include "platform/WorkPool.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaRequests.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

namespace MediaGenerator {

namespace {

// A two-second sleep precedes each poll, so a render gets about 120 seconds, plus whatever the
// requests themselves take.
constexpr int kComfyHistoryPolls = 60;

// An input fed by another node is written as the pair of node id and output index: comfyLink("4",
// 1) gives ["4", 1], the second output of node 4.
QJsonArray comfyLink(const char* source, int output)
{
    return QJsonArray{QString::fromLatin1(source), output};
}

QJsonObject comfyNode(const char* classType, const QJsonObject& inputs)
{
    return QJsonObject{{QStringLiteral("class_type"), QString::fromLatin1(classType)},
                       {QStringLiteral("inputs"), inputs}};
}

// No answer, a body that is not JSON and JSON that is not an object all give an empty object, so
// callers can look up a key at once and treat every failure as a missing value.
QJsonObject comfyJsonObject(const std::optional<HttpAnswer>& answer)
{
    return answer ? QJsonDocument::fromJson(answer->body).object() : QJsonObject();
}

// The image of the first output node that delivers one: an answer of 200 that decodes
// as an image. An error page or a cut download is not written; the next node, then the
// next poll, gets its turn.
std::optional<QByteArray> comfyDownloadListedImage(const QString& base, const QJsonObject& outputs)
{
    for (const QJsonValue& output : outputs) {
        // Only the first image of a node counts. A node without images gives an undefined element
        // and then an empty object, which the check of the two names skips.
        const QJsonObject first = output.toObject().value(QStringLiteral("images")).toArray().first().toObject();
        const QJsonValue filename = first.value(QStringLiteral("filename"));
        const QJsonValue type = first.value(QStringLiteral("type"));
        if (!filename.isString() || !type.isString())
            continue;
        const QJsonValue subfolder = first.value(QStringLiteral("subfolder"));
        const std::optional<HttpAnswer> image
            = getSync(comfyViewURL(base, filename.toString(), type.toString(),
                                   subfolder.isString() ? subfolder.toString() : QString()),
                      30);
        if (image && image->status == 200 && !QImage::fromData(image->body).isNull())
            return image->body;
    }
    return std::nullopt;
}

QString comfyGpuNote(int gpus)
{
    // Without a GPU the note appears only if the policy prefers one; otherwise the success line
    // stays as it is.
    if (gpus >= 1)
        return QStringLiteral(" (") + QString::number(gpus) + QStringLiteral(" GPU detected)");
    return GPUComputePolicy::preferGPU() ? QStringLiteral(" (CPU fallback)") : QString();
}

} // namespace

QJsonObject comfySimpleWorkflow(const QString& prompt, const QString& negative, int width, int height,
                                const MediaCheckpoint& checkpoint)
{
    // The seed lies in 0...999,999,999 and is drawn anew on each call, so the same prompt does not
    // keep giving the same picture.
    const qint64 seed = QRandomGenerator::system()->bounded(qint64(1'000'000'000));
    // The keys are node ids, and the links refer to them, so renumbering a node means changing
    // each link to it. The checkpoint loader (4) gives the model (output 0), CLIP (1) and VAE (2).
    // Both texts (6, 7) and the blank latent (5) feed the sampler (3), whose result is decoded (8)
    // and saved on the server (9).
    return QJsonObject{
        {QStringLiteral("3"),
         comfyNode("KSampler",
                   {{QStringLiteral("seed"), seed},
                    {QStringLiteral("steps"), 25},
                    {QStringLiteral("cfg"), 7},
                    {QStringLiteral("sampler_name"), QStringLiteral("euler")},
                    {QStringLiteral("scheduler"), QStringLiteral("normal")},
                    {QStringLiteral("denoise"), 1},
                    {QStringLiteral("model"), comfyLink("4", 0)},
                    {QStringLiteral("positive"), comfyLink("6", 0)},
                    {QStringLiteral("negative"), comfyLink("7", 0)},
                    {QStringLiteral("latent_image"), comfyLink("5", 0)}})},
        {QStringLiteral("4"),
         comfyNode("CheckpointLoaderSimple", {{QStringLiteral("ckpt_name"), checkpoint.comfyCheckpoint}})},
        {QStringLiteral("5"),
         comfyNode("EmptyLatentImage",
                   {{QStringLiteral("width"), width},
                    {QStringLiteral("height"), height},
                    {QStringLiteral("batch_size"), 1}})},
        {QStringLiteral("6"),
         comfyNode("CLIPTextEncode", {{QStringLiteral("text"), prompt}, {QStringLiteral("clip"), comfyLink("4", 1)}})},
        {QStringLiteral("7"),
         comfyNode("CLIPTextEncode",
                   {{QStringLiteral("text"), negative}, {QStringLiteral("clip"), comfyLink("4", 1)}})},
        {QStringLiteral("8"),
         comfyNode("VAEDecode",
                   {{QStringLiteral("samples"), comfyLink("3", 0)}, {QStringLiteral("vae"), comfyLink("4", 2)}})},
        {QStringLiteral("9"),
         comfyNode("SaveImage",
                   {{QStringLiteral("filename_prefix"), QStringLiteral("DUZIVEStudio")},
                    {QStringLiteral("images"), comfyLink("8", 0)}})},
    };
}

QString comfyViewURL(const QString& base, const QString& filename, const QString& type, const QString& subfolder)
{
    // File names are encoded because a character such as & would otherwise end the value:
    // "a&b.png" is sent as "a%26b.png".
    QString url = base + QStringLiteral("/view?filename=") + QString::fromLatin1(QUrl::toPercentEncoding(filename))
        + QStringLiteral("&type=") + type;
    if (!subfolder.isEmpty())
        url += QStringLiteral("&subfolder=") + QString::fromLatin1(QUrl::toPercentEncoding(subfolder));
    return url;
}

std::optional<ComfyOutcome> tryComfyUI(const ComfyRender& render)
{
    const QString base = serverBase(MediaConfig::comfyUIURL());
    const std::optional<HttpAnswer> stats = getSync(base + QStringLiteral("/system_stats"), 5);
    if (!stats)
        return std::nullopt;
    // An error page says nothing about GPUs: a server that does not serve the stats is
    // reported as what it answered, never judged by the GPU policy.
    if (stats->status != 200)
        return ComfyOutcome{QStringLiteral("ComfyUI at ") + base + QStringLiteral(" answered ") + answerSeen(stats)
                                + QStringLiteral(" to /system_stats."),
                            false, true};
    // So does a page of 200 that is not the stats (another web server on the port).
    if (!GPUComputePolicy::isComfyStats(stats->body))
        return ComfyOutcome{QStringLiteral("ComfyUI at ") + base + QStringLiteral(" answered HTTP 200 to /system_stats, "
                                                                                  "but not with ComfyUI's JSON stats."),
                            false, true};
    const QJsonObject systemStats = comfyJsonObject(stats);
    // The policy is asked before anything is queued, so a refused server gets no work. Both flags
    // stay false here: the server did answer as ComfyUI.
    if (std::optional<QString> refusal = GPUComputePolicy::comfyPolicyError(systemStats, base))
        return ComfyOutcome{*refusal};
    const int gpus = GPUComputePolicy::comfyGPUCount(systemStats);

    const QJsonObject graph
        = comfySimpleWorkflow(render.prompt, render.negative, render.width, render.height, render.checkpoint);
    const std::optional<HttpAnswer> queued
        = postSync(base + QStringLiteral("/prompt"),
                   QJsonDocument(QJsonObject{{QStringLiteral("prompt"), graph}}).toJson(QJsonDocument::Compact), 10);
    // The id, not the HTTP status, decides whether the render was queued. A lost answer takes the
    // same path, since it reads as an empty object.
    const QJsonValue promptID = comfyJsonObject(queued).value(QStringLiteral("prompt_id"));
    if (!promptID.isString())
        return ComfyOutcome{QStringLiteral("ComfyUI at ") + base + QStringLiteral(" did not queue the render (")
                                + answerSeen(queued) + QStringLiteral(" to /prompt)."),
                            false, true};
    const QString id = promptID.toString();

    for (int poll = 1; poll <= kComfyHistoryPolls; ++poll) {
        // The wait watches the shutdown token, so quitting need not sit through the remaining
        // polls. Leaving the loop here ends in the time-out outcome below.
        if (!Clock::shared().sleepFor(std::chrono::milliseconds(2000), &WorkPool::shutdownToken()))
            break;
        // Polling fills the part of the progress bar from 0.4 to 0.9: check 30 of 60 shows 0.65.
        postProgress(0.4 + 0.5 * double(poll) / kComfyHistoryPolls, QStringLiteral("Generating image"),
                     QStringLiteral("ComfyUI rendering · check ") + QString::number(poll) + QLatin1Char('/')
                         + QString::number(kComfyHistoryPolls));
        // The history is an object keyed by prompt id. A missing entry and a failed request look
        // the same here, and both just wait for the next poll.
        const QJsonValue entry = comfyJsonObject(getSync(base + QStringLiteral("/history/") + id, 10)).value(id);
        const QJsonValue outputs = entry.toObject().value(QStringLiteral("outputs"));
        if (!outputs.isObject())
            continue;
        if (const std::optional<QByteArray> image = comfyDownloadListedImage(base, outputs.toObject())) {
            // The text does not tell a failed write; `saved` tells the caller.
            QFile file(render.savePath);
            // The flush belongs to the test because write() may only fill the file's buffer; a
            // full disk can first show when the buffer goes out.
            const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && file.write(*image) == image->size() && file.flush();
            return ComfyOutcome{QStringLiteral("✅ ") + render.checkpoint.name + QStringLiteral(" → ") + render.savePath
                                    + QStringLiteral(" via ComfyUI") + comfyGpuNote(gpus),
                                saved};
        }
    }
    return ComfyOutcome{QStringLiteral("ComfyUI timed out — check GPU server")};
}

} // namespace MediaGenerator
