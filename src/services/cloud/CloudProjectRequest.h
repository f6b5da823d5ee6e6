#pragma once

#include "platform/HttpClient.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CancelToken;

// The walk over the API bases shared by the four cloud project exchanges: a POST of the
// body (with the envelope each base may carry) to base + path, base after base, until one
// answers with status 200 and, where the reply is read, `accept`s it. Blocking: worker
// threads only.
namespace CloudProjectRequest {

struct Walk {
    QStringList bases;           // in order
    QStringList userChosenBases; // read on the main thread
    QString path;                // "/api/studio/cloud/projects/..."
    QJsonObject body;            // the operation's own keys
    // Whether the reply object counts as the answer; null: the status alone counts.
    std::function<bool(const QJsonObject&)> accept;
    // A transport failure ends the walk at once instead of moving on (the pull).
    bool stopOnTransportError = false;
};

struct Result {
    bool answered = false;
    QJsonObject reply;
    // Set when a transport failure ended the walk (stopOnTransportError).
    std::optional<QString> transportError;
};

Result walk(const Walk& walk, const CancelToken& cancel);

} // namespace CloudProjectRequest
