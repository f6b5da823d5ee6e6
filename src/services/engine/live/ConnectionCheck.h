#pragma once

#include <QCoroTask>
#include <QString>
#include <QTimer>
#include <chrono>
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
    // without a registry, and nothing once the owner or the registry is gone. A test that
    // finds no server calls `retry` again after a while, until one answers: a server
    // started after DUZIVE is not shown as down until the next request.
    QCoro::Task<void> pingServer();
    // Long enough that a server that is really off costs one listing now and then.
    static constexpr std::chrono::seconds retryAfterNoServer{30};
    // How a repeated test is started (the engine runs it as one of its tasks), and after
    // how long.
    void setRetry(std::function<void()> retry, std::chrono::milliseconds after = retryAfterNoServer);
    // The line as given (a route that says which server answered).
    void showLine(const QString& line);
    // A model answered: the line names the server and model, and the answer is kept as
    // the last one until another model answers.
    void showAnswer(const ModelAnswer& answer);

private:
    LiveState& m_live;
    QObject& m_owner;
    std::function<ModelRegistry*()> m_registry;
    std::function<void()> m_retry;
    QTimer m_retryTimer;
};
