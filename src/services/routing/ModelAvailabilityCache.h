#pragma once

#include "models/ModelProfile.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <optional>

class ModelRegistry;

// Which of the user's model profiles can answer now. A refresh asks the vendor gateway
// and the Ollama endpoint chain once each, then judges every profile of the registry by
// its provider: an Ollama profile whose server is not on the chain by that server's own
// list, since the model client asks it first. An answer with something online is reused
// for 8 seconds. Lives on the
// main thread; the probes run on the work pool.
class ModelAvailabilityCache : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QUuid> onlineProfileIDs READ onlineProfileIDs NOTIFY onlineProfileIDsChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)

public:
    // How long an answer with at least one online profile is reused.
    static constexpr qint64 kReuseSeconds = 8;

    static ModelAvailabilityCache& shared();
    explicit ModelAvailabilityCache(QObject* parent = nullptr);

    QSet<QUuid> onlineProfileIDs() const { return m_onlineProfileIDs; }
    // Why an Ollama profile with a server of its own is offline, naming that server
    // ("127.0.0.1:11435 did not answer: cannot connect to server"); changes with the set.
    QHash<QUuid, QString> offlineReasons() const { return m_offlineReasons; }
    // While any refresh is probing.
    bool isRefreshing() const { return m_refreshing > 0; }

    // Probes and returns the new set, or the last one when it is recent, not empty and
    // judged the same registry's same profiles.
    // Refreshes that overlap each probe; the last to finish decides the answer.
    QCoro::Task<QSet<QUuid>> refresh(ModelRegistry* registry);
    // After a refresh: the fast coder preset when it is online and listed, else the
    // first online profile in list order.
    QCoro::Task<std::optional<ModelProfile>> firstUsableProfile(ModelRegistry* registry);

    // What the probes of a refresh found, from which each profile is judged.
    struct Sources {
        bool publicChatOK = false;
        bool anyOllama = false;
        QStringList loadedOllamaModels;
        QStringList chain; // the endpoints asked for the two answers above
    };
    // One refresh's judgement of the profiles.
    struct Judgement {
        QSet<QUuid> online;
        QHash<QUuid, QString> offlineReasons;
    };

Q_SIGNALS:
    void onlineProfileIDsChanged();
    void isRefreshingChanged();

private:
    void setRefreshing(bool starting);

    QSet<QUuid> m_onlineProfileIDs;
    QHash<QUuid, QString> m_offlineReasons;
    int m_refreshing = 0;
    Sources m_sources;
    std::optional<QDateTime> m_lastRefresh;
    // The registry and the profiles the last completed refresh judged.
    QPointer<ModelRegistry> m_judgedFor;
    QList<ModelProfile> m_judgedProfiles;
};
