/*
 * Renders one picture through the Stable Diffusion WebUI's HTTP API and leaves it as a file.
 * trySDWebUI passes through fixed stages: address check, health, device, model list, render
 * request, decoding, saving and, for a larger delivery size, upscaling. Unreadable device data or
 * a failed upscale is tolerated; a failure in another stage ends the run. The GPU count from the
 * health answer sets the step count, the time budget and the progress text. The helpers hold the
 * arithmetic and the reading of answers and keep no state between calls.
 */
#include "services/media/SDWebUIClient.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "models/RecordJson.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/media/ImageMagick.h"
#include "services/media/MediaConfig.h"
#include "services/media/MediaRequests.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUtf8StringView>
#include <algorithm>

namespace MediaGenerator {

namespace {

const QString kSDGeneratingImage = QStringLiteral("Generating image");

bool sdOnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Fewer steps on more GPUs; a CPU server gets a bounded count it can finish.
int sdAdjustedSteps(int planned, int width, int height, int gpus)
{
    const bool smallRender = width <= 512 && height <= 512;
    // Applies to CPU servers too: 512×512 with 6 planned steps gives 8, and with 10 planned gives
    // 10 on one GPU or none but 8 on two.
    if (smallRender && planned <= 10)
        return gpus >= 2 ? 8 : std::max(planned, 8);
    // The floor of 12 limits the cut: 20 planned becomes 16 here and 18 on one GPU, while 13
    // becomes 12 on both.
    if (gpus >= 2)
        return std::max(planned - 4, 12);
    if (gpus == 1)
        return std::max(planned - 2, 12);
    return std::clamp(planned, 12, 16);
}

// Each budget is a whole number of minutes, which the timeout message relies on when it divides by
// 60: 1200 reads as 20 min.
int sdTimeBudgetSeconds(bool big, int gpus)
{
    if (gpus >= 2)
        return big ? 240 : 120;
    if (gpus == 1)
        return big ? 420 : 180;
    return big ? 1200 : 360;
}

int sdRenderSide(int requested)
{
    // Integer division drops the remainder, so 1023 becomes 127 * 8 = 1016. Zero and negative
    // sides become 256 as well.
    return requested < 256 ? 256 : requested / 8 * 8;
}

QString sdDimensions(int width, int height)
{
    return QString::number(width) + QStringLiteral("×") + QString::number(height);
}

// How the server is brought back, run on the server itself.
QString sdHealthRestartHint()
{
    return QStringLiteral("pkill -f sd_api_server.py; sleep 15; curl -s http://127.0.0.1:7860/health");
}

// How the server script is restarted from here, over ssh to the inference host.
QString sdScriptRestartHint()
{
    return QStringLiteral("ssh ") + AIClient::lanHostAddress()
        + QStringLiteral(" 'pkill -f sd_api_server.py; nohup python3 sd_api_server.py > sd_api.log 2>&1 &'");
}

// Judges the text of the answer, not its status. Bytes that are not UTF-8 count as no error text
// and are left to sdFirstImage.
bool sdIsServerErrorText(const QByteArray& answer)
{
    if (!QUtf8StringView(answer).isValidUtf8())
        return false;
    const QString text = QString::fromUtf8(answer);
    return text.contains(QLatin1String("Internal Server Error")) || text.contains(QLatin1String("IndexError"))
        || text.contains(QLatin1String("\"error\""));
}

std::optional<QByteArray> sdFirstImage(const QByteArray& answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject())
        return std::nullopt;
    // A missing key, a value that is no array and an empty array all come out as an undefined
    // value, which the string test turns away.
    const QJsonValue first = document.object().value(QStringLiteral("images")).toArray().first();
    if (!first.isString())
        return std::nullopt;
    // Strict decoding: a character outside the Base64 alphabet, such as the colon of a "data:"
    // prefix, fails the whole image instead of being skipped and giving damaged bytes.
    QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(first.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

SDWebUIResult sdFailed(QString message)
{
    return {SDWebUIResult::Kind::failed, std::move(message)};
}

} // namespace

QString sdWebUIBase()
{
    return serverBase(MediaConfig::sdWebUIURL());
}

bool sdHealthOK(const QString& base, int attempts)
{
    const QString url = base + QStringLiteral("/health");
    if (!formsURL(url))
        return false;
    // Pauses fall between tries, not after the last one, and a pause that returns false ends the
    // checks early. Three tries of 10 s with two pauses of 2 s take about 34 s at worst.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (getSync(url, 10))
            return true;
        if (attempt + 1 < attempts
            && !Clock::shared().sleepFor(std::chrono::milliseconds(2000), &WorkPool::shutdownToken()))
            return false;
    }
    return false;
}

SDDeviceInfo sdDeviceInfo(const QString& base)
{
    // The status is not looked at here, just the body. No answer, or a body that is no JSON
    // object, gives 0 GPUs, so trySDWebUI plans as for a CPU server.
    const std::optional<HttpAnswer> answer = getSync(base + QStringLiteral("/health"), 8);
    const QJsonDocument document = answer ? QJsonDocument::fromJson(answer->body) : QJsonDocument();
    if (!document.isObject())
        return {QStringLiteral("unknown"), 0};
    const QJsonObject health = document.object();
    const QJsonValue device = health.value(QStringLiteral("device"));
    SDDeviceInfo info{device.isString() ? device.toString() : QStringLiteral("cpu"), 0};
    const int cudaCount = RecordJson::integerValue(health.value(QStringLiteral("cuda_count"))).value_or(0);
    const int listed = int(health.value(QStringLiteral("gpus")).toArray().size());
    // Count and list may disagree or one may be absent, so the larger wins: "cuda:0" with two
    // listed GPUs and no cuda_count gives 2.
    if (info.device.startsWith(QLatin1String("cuda")) || cudaCount > 0)
        info.gpuCount = std::max(cudaCount, listed);
    return info;
}

bool upscaleImage(const QString& path, int width, int height)
{
    if (width < 1 || height < 1)
        return false;
    ImageMagick::resizeExactly(path, width, height);
    const QFileInfo file(path);
    return file.exists() && file.size() > 50'000;
}

std::optional<QStringList> sdModelNames(const QByteArray& answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue& entry : document.array()) {
        // One entry that is no object voids the whole list, while an object without a name is just
        // left out. The result can therefore be an empty list, which both callers treat like none.
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject model = entry.toObject();
        const QJsonValue title = model.value(QStringLiteral("title"));
        const QJsonValue name = model.value(QStringLiteral("model_name"));
        if (title.isString())
            names.append(title.toString());
        else if (name.isString())
            names.append(name.toString());
    }
    return names;
}

std::optional<QStringList> sdModelTitles()
{
    if (sdOnMainThread())
        return std::nullopt;
    const std::optional<HttpAnswer> answer = getSync(sdWebUIBase() + QStringLiteral("/sdapi/v1/sd-models"), 8);
    if (!answer)
        return std::nullopt;
    std::optional<QStringList> names = sdModelNames(answer->body);
    if (!names || names->isEmpty())
        return std::nullopt;
    return names;
}

// An address that forms no URL, or a model list request without an answer, returns the default
// `unreachable` with an empty message. The other failures, a silent health check included, return
// `failed` with text for the user.
SDWebUIResult trySDWebUI(const SDRender& render)
{
    const QString configured = MediaConfig::sdWebUIURL();
    const QString base = serverBase(configured);
    const QString modelsURL = base + QStringLiteral("/sdapi/v1/sd-models");
    if (!formsURL(modelsURL))
        return {};

    if (!sdHealthOK(base, 3))
        return sdFailed(QStringLiteral("❌ SD API at ") + configured + QStringLiteral(" is not responding. On server: ")
                        + sdHealthRestartHint());
    const int gpus = sdDeviceInfo(base).gpuCount;
    // The rounded sides, not the requested ones, decide the step rule: 515×515 becomes 512×512 and
    // counts as a small render.
    const int width = sdRenderSide(render.width);
    const int height = sdRenderSide(render.height);
    const int steps = sdAdjustedSteps(render.steps, width, height, gpus);

    const std::optional<HttpAnswer> list = getSync(modelsURL, 12);
    if (!list)
        return {};
    if (list->status != 200)
        return sdFailed(QStringLiteral("❌ SD API at ") + configured + QStringLiteral(" answered ") + answerSeen(list)
                        + QStringLiteral(" to /sdapi/v1/sd-models."));

    // A list whose objects carry no names leaves no model to ask for: no request goes
    // out without one.
    const std::optional<QStringList> names = sdModelNames(list->body);
    if (!names || names->isEmpty())
        return sdFailed(QStringLiteral("❌ SD API at ") + configured + QStringLiteral(" returned no models list."));
    postProgress(0.2, kSDGeneratingImage, QStringLiteral("SD server connected — rendering…"));

    // Matched without its extension as a substring in any letter case, and the first match wins. A
    // name found nowhere falls back to the first model; so does an empty one, since every string
    // contains it.
    const QString wanted = QString(render.checkpoint.sdWebUICheckpoint).remove(QStringLiteral(".safetensors"));
    QString chosen = names->first();
    for (const QString& name : *names) {
        if (name.contains(wanted, Qt::CaseInsensitive)) {
            chosen = name;
            break;
        }
    }
    QJsonObject body{{QStringLiteral("prompt"), render.prompt},
                     {QStringLiteral("negative_prompt"), render.negative},
                     {QStringLiteral("width"), width},
                     {QStringLiteral("height"), height},
                     {QStringLiteral("steps"), steps},
                     {QStringLiteral("cfg_scale"), 7},
                     {QStringLiteral("sampler_name"), QStringLiteral("DPM++ 2M")},
                     {QStringLiteral("override_settings"),
                      QJsonObject{{QStringLiteral("sd_model_checkpoint"), chosen}}}};
    if (GPUComputePolicy::preferGPU())
        body.insert(QStringLiteral("always_batch_cond_uncond"), true);

    // A wide delivery or a wide render earns the longer budget: 768 rendered for 3840 is big, 768
    // for 1024 is not.
    const bool big = render.targetWidth > 1024 || width > 768;
    const int budget = sdTimeBudgetSeconds(big, gpus);
    QString detail = render.progressHint;
    if (gpus == 0)
        detail += QStringLiteral(" · SD on CPU (~4–8 min) — server GPUs need root ROCm install");
    else if (gpus >= 2)
        detail += QStringLiteral(" · ") + QString::number(gpus) + QStringLiteral(" GPUs");
    postProgress(0.35, kSDGeneratingImage, detail);

    // The wait is given the progress range 0.35 to 0.92, which carries on from the value just
    // posted and stays below the 0.95 of saving.
    const std::optional<HttpAnswer> answer
        = postSyncWithProgress(base + QStringLiteral("/sdapi/v1/txt2img"),
                               QJsonDocument(body).toJson(QJsonDocument::Compact), budget, kSDGeneratingImage,
                               gpus == 0 ? detail + QStringLiteral(" · rendering on CPU") : detail, 0.35, 0.92);
    if (!answer)
        return sdFailed(QStringLiteral("❌ SD API timed out after ") + QString::number(budget / 60)
                        + QStringLiteral(" min. Server busy or CPU slow — try a simpler prompt or check ") + configured
                        + QStringLiteral("/health"));
    // Tested before decoding, so that the server's own error text reaches the user rather than the
    // general no-image message.
    if (sdIsServerErrorText(answer->body))
        return sdFailed(QStringLiteral("❌ SD API error on ") + configured + QStringLiteral(" using \"") + chosen
                        + QStringLiteral("\": ") + Text::prefix(QString::fromUtf8(answer->body), 400)
                        + QStringLiteral("\nRestart: ") + sdScriptRestartHint());

    const std::optional<QByteArray> image = sdFirstImage(answer->body);
    if (!image) {
        const QByteArray head = answer->body.left(300);
        const QString shown
            = QUtf8StringView(head).isValidUtf8() ? QString::fromUtf8(head) : QStringLiteral("empty response");
        return sdFailed(QStringLiteral("❌ SD API returned no image from ") + configured + QStringLiteral(" (model: ")
                        + chosen + QStringLiteral(").\nResponse: ") + shown);
    }

    QFile file(render.savePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*image) != image->size()) {
        // Read before close(), which resets the error string.
        const QString reason = file.errorString();
        file.close();
        return sdFailed(QStringLiteral("Error saving: ") + reason);
    }
    // Closed before the upscale, so that buffered bytes have left this object when the resize
    // works on the same path.
    file.close();
    // The bytes have been written by now, so a file at savePath is no proof of success; the
    // result's kind is.
    if (image->size() < 8001)
        return sdFailed(QStringLiteral("❌ SD API returned an empty or corrupt image (") + QString::number(image->size())
                        + QStringLiteral(" bytes)"));

    QString saved = sdDimensions(width, height);
    // One side falling short is enough. A failed upscale keeps the outcome `ok` and shows in the
    // progress text alone.
    if (width < render.targetWidth || height < render.targetHeight) {
        if (upscaleImage(render.savePath, render.targetWidth, render.targetHeight))
            saved = sdDimensions(render.targetWidth, render.targetHeight)
                + QStringLiteral(" 4K wallpaper (upscaled from ") + sdDimensions(width, height) + QLatin1Char(')');
        else
            saved += QStringLiteral(" (4K upscale skipped — install sips/macOS tools)");
    }
    postProgress(0.95, QStringLiteral("Saving image"), saved);
    return {SDWebUIResult::Kind::ok, {}};
}

} // namespace MediaGenerator
