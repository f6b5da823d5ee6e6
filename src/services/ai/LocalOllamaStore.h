#pragma once

#include "platform/Setting.h"
#include "services/ai/AIChatResult.h"

#include <QJsonArray>
#include <QStringList>
#include <optional>

// The local-inference settings of the model client and the choice of the installed
// Ollama model that serves one turn. Every call reads the defaults anew.
namespace LocalOllamaStore {

namespace Settings {
// Whether a request to build a new app may go straight to a model-driven build.
inline const Setting<bool> aiDirectBuild{"duzive.local.aiDirectBuild", true};
// Shown in the status line and the settings window; no routing decision reads it.
inline const Setting<bool> advisorEnabled{"duzive.local.advisorEnabled", true};
} // namespace Settings

bool aiDirectBuild();
bool advisorEnabled();
// The local step limit in whole seconds (a stored value below 1 means 3600).
qint64 stepTimeoutSeconds();

// The model of one turn among those installed on the chosen server (`available`; the
// default list when empty): a tool turn (tools present and not empty) prefers a coder
// model; then "qwen3:14b", then `preferred`, then the first candidate.
QString modelForTurn(const AIMessages& messages, const std::optional<QJsonArray>& tools,
                     const QString& preferred, const QStringList& available);

QString statusSummary();

} // namespace LocalOllamaStore
