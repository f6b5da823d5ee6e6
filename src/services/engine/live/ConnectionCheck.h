#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

class LiveState;
class ModelRegistry;
class QObject;
struct ModelAnswer;

// The engine's link to its model server: the one writer of the connection line of the
// chat header and of the answer the header names. Main thread only.
class ConnectionCheck {
public:
    // `owner` is the object that owns this check (a check outliving it reports nothing);
    // `registry` gives the bound model registry, null when none is.
    ConnectionCheck(LiveState& live, QObject& owner, std::function<ModelRegistry*()> registry);

    // Tests the active profile's connection and sets the connection line; nothing
    // without a registry, and nothing once the owner or the registry is gone.
    QCoro::Task<void> pingServer();
    // The line as given (a route that says which server answered).
    void showLine(const QString& line);
    // A model answered: the line names the server and model, and the answer is kept as
    // the last one until another model answers.
    void showAnswer(const ModelAnswer& answer);

private:
    LiveState& m_live;
    QObject& m_owner;
    std::function<ModelRegistry*()> m_registry;
};
