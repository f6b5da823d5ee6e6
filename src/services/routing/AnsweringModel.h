#pragma once

#include "models/ModelAnswer.h"
#include "models/ModelProfile.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class QObject;

// Which model answers the next turn, in the order the model client tries them: the
// remote provider when it is switched on with a key, else the active profile's model on
// its Ollama server (a profile of another provider is tried after the default local
// model). The chat header and the model picker name it from here, so that neither shows
// one model while another answers. Main thread.
namespace AnsweringModel {

// The remote provider as the picker offers it.
struct Remote {
    QString name;        // "Gemini · gemini-2.5-flash"
    QString model;       // "gemini-2.5-flash"
    bool hasKey = false;
    bool answers = false; // switched on, with its key and a base URL: it answers first
};

// The remote provider while it is switched on or has a key; none otherwise.
std::optional<Remote> remote();

// The picker's row id of the remote provider (no profile has it).
QUuid remoteRowID();

// One line: "Frontier: Gemini · gemini-2.5-flash" while the remote provider answers,
// else route(active). Once a model answered (`last`), the line names the model the next
// step asks and the server that answered last: "qwen2.5-coder:7b · answered by
// 127.0.0.1:11434". Under the profile that answered, the next step asks the model that
// answered (the client picks the same one again); under another, that profile's first
// model.
QString describe(const ModelProfile& active, const std::optional<ModelAnswer>& last = std::nullopt);

// The model asked first when `profile` is active and the remote provider is off: the
// profile's own model on an Ollama profile, else the default local model.
QString firstModel(const ModelProfile& profile);
// "qwen3:14b · 192.168.1.50 → chat.duzive.app": firstModel() and the server asked first,
// then where the turn goes when that server fails (the remote provider aside).
QString route(const ModelProfile& profile);

// Calls `onChange` on the main thread whenever the answer of remote() may have changed
// (its switch, provider, model or key), for as long as `context` lives.
void watch(QObject* context, const std::function<void()>& onChange);

} // namespace AnsweringModel
