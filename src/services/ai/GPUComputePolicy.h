#pragma once

#include "platform/Setting.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The user's GPU preferences turned into Ollama request options, the force-GPU verdict
// on a ComfyUI server and a status line. Reads the settings on every call.
namespace GPUComputePolicy {

namespace Keys {
inline constexpr char preferGPU[] = "duzive.preferGPU";
inline constexpr char gpuOnly[] = "duzive.gpuOnly";
inline constexpr char forceGPU[] = "duzive.forceGPU";
inline constexpr char gpuIsQuietIdle[] = "duzive.gpuIsQuietIdle";
inline constexpr char gpuQuietWhenIdle[] = "duzive.gpuQuietWhenIdle";
} // namespace Keys

namespace Settings {
inline const Setting<bool> preferGPU{Keys::preferGPU, true};
inline const Setting<bool> gpuOnly{Keys::gpuOnly, true};
// Unset, it follows gpuOnly(); the declared default is gpuOnly's.
inline const Setting<bool> forceGPU{Keys::forceGPU, true};
// Set while the idle coordinator has quieted the GPU.
inline const Setting<bool> gpuIsQuietIdle{Keys::gpuIsQuietIdle, false};
inline const Setting<bool> gpuQuietWhenIdle{Keys::gpuQuietWhenIdle, true};
// Minutes without model work before the GPU is quieted (at least 1).
inline const Setting<qint64> gpuIdleMinutes{"duzive.gpuIdleMinutes", 0};
} // namespace Settings

bool preferGPU(); // true when unset
bool gpuOnly();   // true when unset
bool forceGPU();  // gpuOnly() when unset

// The entries to merge into the "options" of every Ollama request.
QJsonObject ollamaOptions();

// The number of GPU devices a ComfyUI "/system_stats" reply reports.
int comfyGPUCount(const QJsonObject& systemStats);
// The body is a "/system_stats" reply: a JSON object with one of the entries
// comfyGPUCount() reads. A page that is not (a web server's HTML, another service's
// JSON) tells nothing about GPUs.
bool isComfyStats(const QByteArray& body);
// The refusal text when force-GPU is on and the server has no GPU.
std::optional<QString> comfyPolicyError(const QJsonObject& systemStats, const QString& baseURL);

QString statusLine();

} // namespace GPUComputePolicy
