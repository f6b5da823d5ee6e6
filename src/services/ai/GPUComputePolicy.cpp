/*
 * Turns the GPU settings into Ollama options, a verdict on a ComfyUI server and a status line. For
 * the verdict, comfyPolicyError() asks forceGPU() and then comfyGPUCount(), which searches the
 * server's statistics for GPUs. isComfyStats() tells beforehand whether a reply body holds such
 * statistics at all, because an unrelated JSON object would also count as zero GPUs.
 */
#include "services/ai/GPUComputePolicy.h"

#include "models/RecordJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace GPUComputePolicy {

namespace {

bool containsAny(const QString& lower, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

bool looksLikeGPUDevice(const QJsonValue& element)
{
    if (element.isObject()) {
        const QJsonObject device = element.toObject();
        QStringList parts;
        for (const char* key : {"name", "type", "device"}) {
            const QJsonValue value = device.value(QLatin1String(key));
            if (value.isString())
                parts.append(value.toString());
        }
        // The texts are joined so that a device matching in several fields still counts once: name
        // "cuda:0" with type "cuda" is one GPU, type "cpu" alone is none.
        return containsAny(parts.join(QLatin1Char(' ')).toLower(),
                           {"gpu", "cuda", "rocm", "metal", "directml", "nvidia", "radeon", "amd"});
    }
    if (element.isString())
        return containsAny(element.toString().toLower(), {"gpu", "cuda", "rocm", "metal", "directml"});
    return false;
}

int gpuCount(const QJsonArray& devices)
{
    int count = 0;
    for (const QJsonValue& device : devices)
        count += looksLikeGPUDevice(device) ? 1 : 0;
    return count;
}

} // namespace

bool preferGPU()
{
    return Settings::preferGPU.value();
}

bool gpuOnly()
{
    return Settings::gpuOnly.value();
}

bool forceGPU()
{
    // Asks stored() because value() would give the declared default, true, when nothing is stored.
    // With gpuOnly off and forceGPU unset the result must be false.
    return Settings::forceGPU.stored().value_or(gpuOnly());
}

QJsonObject ollamaOptions()
{
    QJsonObject options{{QStringLiteral("num_predict"), 32768}, {QStringLiteral("num_ctx"), 4096}};
    // Without the GPU preference, or while quiet, num_gpu and num_thread are left out and the
    // choice stays with Ollama.
    if (!preferGPU() || Settings::gpuIsQuietIdle.value())
        return options;
    // Either setting is enough: with forceGPU stored as false and gpuOnly on, the request still
    // gets 999 and 1.
    const bool gpuBound = forceGPU() || gpuOnly();
    options.insert(QStringLiteral("num_gpu"), gpuBound ? 999 : 48);
    options.insert(QStringLiteral("num_thread"), gpuBound ? 1 : 4);
    return options;
}

int comfyGPUCount(const QJsonObject& systemStats)
{
    // An explicit count is final, even 0: with gpu_count 0 and a cuda entry in "devices", the
    // result is 0.
    if (const auto count = RecordJson::integerValue(systemStats.value(QStringLiteral("gpu_count"))))
        return *count;
    if (const auto count = RecordJson::integerValue(systemStats.value(QStringLiteral("cuda_count"))))
        return *count;
    const QJsonValue devices = systemStats.value(QStringLiteral("devices"));
    if (devices.isArray()) {
        // A list without a recognised GPU does not settle the matter; the search goes on with the
        // next place.
        if (const int count = gpuCount(devices.toArray()); count > 0)
            return count;
    }
    const QJsonValue system = systemStats.value(QStringLiteral("system"));
    if (system.isObject()) {
        const QJsonValue systemDevices = system.toObject().value(QStringLiteral("devices"));
        if (systemDevices.isArray()) {
            if (const int count = gpuCount(systemDevices.toArray()); count > 0)
                return count;
        }
    }
    const QJsonValue gpus = systemStats.value(QStringLiteral("gpus"));
    if (gpus.isArray())
        return gpuCount(gpus.toArray());
    return 0;
}

bool isComfyStats(const QByteArray& body)
{
    // Text that is not JSON, or an empty body, parses to a null document, which fails the object
    // test below.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return false;
    const QJsonObject stats = document.object();
    // The presence of one key is enough, whatever its value. The list must stay in step with the
    // entries comfyGPUCount() looks at.
    for (const char* key : {"gpu_count", "cuda_count", "devices", "system", "gpus"}) {
        if (stats.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

std::optional<QString> comfyPolicyError(const QJsonObject& systemStats, const QString& baseURL)
{
    // No value means no objection, either because force is off or because a GPU was found.
    if (!forceGPU() || comfyGPUCount(systemStats) != 0)
        return std::nullopt;
    return QStringLiteral("❌ ComfyUI reached at ") + baseURL
        + QStringLiteral(", but no GPU was detected and “Force GPU only” is enabled.\n"
                         "Disable Force GPU in Settings → Media AI or run ComfyUI on a GPU host.");
}

QString statusLine()
{
    QString line;
    if (preferGPU())
        line = forceGPU() ? QStringLiteral("GPU preferred · force on") : QStringLiteral("GPU preferred");
    else
        line = QStringLiteral("CPU allowed (GPU preference off)");
    if (gpuOnly())
        line += QStringLiteral(" · gpuOnly");
    if (Settings::gpuQuietWhenIdle.value() && Settings::gpuIsQuietIdle.value())
        line += QStringLiteral(" · GPUs quiet (Ollama unloaded)");
    return line;
}

} // namespace GPUComputePolicy
