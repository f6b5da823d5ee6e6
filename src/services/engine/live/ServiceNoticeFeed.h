#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

class ActivityRecorder;
class LiveState;
class WorkspaceStore;

// The notices other services post that the engine shows: the distribution and update
// services' progress lines in the live feed and the terminal log, the deletion of all
// chats, a verified build's announcement in the chat, and the restart offer after a
// save in the program's own source tree. Main thread only.
class ServiceNoticeFeed {
public:
    // What a notice asks of the chat sessions.
    struct ChatSide {
        std::function<void()> clearAllChats;
        std::function<void(const QString&)> appendAppMessage;
    };

    ServiceNoticeFeed(const LiveState& live, ActivityRecorder& activity, ChatSide chat);
    ~ServiceNoticeFeed();
    ServiceNoticeFeed(const ServiceNoticeFeed&) = delete;
    ServiceNoticeFeed& operator=(const ServiceNoticeFeed&) = delete;

    // Shows the distribution and update services' progress lines in the live feed and
    // the terminal log, empties the chat when all chats were deleted and adds a verified
    // build's announcement to the chat. Once per engine: a second call adds nothing.
    void bindDistributionNotifications();
    // Offers a restart when a file of the program's own source tree is saved. Once per
    // engine, whatever was bound before.
    void bindRestartNotifications(WorkspaceStore* workspace);

    // How many notice observers are bound.
    qsizetype observerCount() const { return m_state.lifecycleObservers.size(); }

private:
    struct State {
        // The service notifications observed.
        QList<QMetaObject::Connection> lifecycleObservers;
        // Each binding of service notifications happens once, on its own flag.
        bool distributionNotificationsBound = false;
        bool restartNotificationsBound = false;
    };

    const LiveState& m_live;
    ActivityRecorder& m_activity;
    ChatSide m_chat;
    State m_state;
    // The receiver of the observed notices: once this feed is gone they reach nothing.
    QObject m_context;
};
