#pragma once

#include "models/ModelAnswer.h"
#include "models/ModelProfile.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class ModelRegistry;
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

// Which profile the next request goes to, as the routing switches stand, and why when
// it is not the active one: the automatic route and MAX Mode send requests to the
// built-in presets, Use All Models to the coding team.
struct Plan {
    ModelProfile profile;
    QString reason; // "MAX Mode", "Auto", "Use All Models"; empty for the active profile
};
// The plan for a request that says nothing of its own (a request's words may still pick
// another preset, which its progress rows name).
Plan plan(const ModelRegistry& registry, bool autoRoute, bool useAllModels);

// One line, never a model beside another model's server. Before any answer: the route
// the plan's profile takes, "MAX Mode → Dirodovo 2.5 Zuvo: qwen3:14b · 127.0.0.1:11434"
// (or "Frontier: Gemini · gemini-2.5-flash" while the remote provider answers). Once a
// model answered (`last`): "qwen3:14b answered by 127.0.0.1:11434", followed by
// " · next asks gemma-local:2b @ 127.0.0.1:11435" when the next request asks another
// model or server first.
QString describe(const Plan& plan, const std::optional<ModelAnswer>& last = std::nullopt);

// The model and the server asked first when `profile` is used and the remote provider is
// off: the profile's own on an Ollama profile (and on an OpenAI-compatible one with its
// key), else the default local model on the local-network host.
QString firstModel(const ModelProfile& profile);
QString firstServer(const ModelProfile& profile);
// "gemma-local:2b @ 127.0.0.1:11435": firstModel() at firstServer().
QString asked(const ModelProfile& profile);
// What a step that calls `profile` names: "Dirodovo 2.5 Zuvo · qwen3:14b @ 127.0.0.1:11434",
// asked() alone when the profile is named after its model.
QString callLabel(const ModelProfile& profile);
// Whether two profiles ask the same model on the same server first.
bool sameRoute(const ModelProfile& a, const ModelProfile& b);
// "qwen3:14b · 192.168.1.50 → chat.duzive.app": firstModel() and the server asked first,
// then where the turn goes when that server fails (the remote provider aside).
QString route(const ModelProfile& profile);
// The host (and port) a base URL names, or the text itself when it names none.
QString serverOf(const QString& baseURL);

// Calls `onChange` on the main thread whenever the answer of remote() may have changed
// (its switch, provider, model or key), for as long as `context` lives.
void watch(QObject* context, const std::function<void()>& onChange);

} // namespace AnsweringModel
