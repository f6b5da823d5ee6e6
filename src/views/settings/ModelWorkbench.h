#pragma once

#include "models/ModelProfile.h"
#include "services/ai/FrontierProvider.h"

#include <QCoroTask>
#include <QString>

class CancelToken;
class QObject;

// One prompt of the workbench card: a single user message, no system prompt, no tools,
// no history. It goes straight to the remote provider when that is switched on with a
// key and a base URL (and only then is the usage counted), else through the ordinary
// model route with the active profile in fast mode. Every failure becomes the text shown.
namespace ModelWorkbench {

struct Request {
    bool frontierEnabled = false;
    FrontierProvider provider = FrontierProvider::anthropic;
    QString baseURL;
    QString model;
    QString apiKey;
    ModelProfile profile; // the active profile, for the ordinary route
    QString prompt;       // as typed
};

// The settings as the card reads them now, without the key: that comes from the secret
// store on the worker (FrontierModelStore::apiKey()).
Request current(const ModelProfile& activeProfile, const QString& prompt);

// Switched on, with a key and a base URL (plain emptiness tests, nothing trimmed).
bool takesDirectRoute(const Request& request);

// Blocking: the reply's text, "(empty response)" / "(empty)" for an empty reply on the
// direct / ordinary route, or "Error: " and the error's description.
QString run(const Request& request, const CancelToken* cancel = nullptr);

// Reads the key and runs on the work pool. When `context` goes away meanwhile the result
// is dropped and the task unwinds.
QCoro::Task<QString> runTask(QObject* context, Request request);

} // namespace ModelWorkbench
