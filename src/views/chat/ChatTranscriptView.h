#pragma once

#include "models/ChatMessage.h"
#include "views/agent/DerozuLiveChatPanel.h"
#include "views/chat/ChatTranscriptTriggers.h"
#include "views/common/CoalescedCall.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class ChatTranscriptRowStack;
class LiveState;
class QPropertyAnimation;
class QScrollArea;
class RunCommands;
class UserTaskQueue;

// Makes the widget of one message row. `make` is never null; `update` brings an existing
// row up to a changed message and answers false when the row must be made anew.
struct ChatTranscriptRowFactory {
    std::function<QWidget*(const ChatMessage& message, QWidget* parent)> make;
    std::function<bool(QWidget* row, const ChatMessage& message)> update;
};

// The scrolling list of the current chat: a row per message, the live run block while a
// run is live or left thinking lines or a trace, and a 1-point bottom anchor. Rows are
// built only near the visible area, so a long chat stays cheap; a row that comes back
// into view is made anew and runs its appearance actions again. The view follows the
// engine: each watched change brings it back to the bottom, gliding or at once.
class ChatTranscriptView : public QWidget {
    Q_OBJECT

public:
    // Easing and length of a gliding scroll to the bottom.
    static constexpr int scrollAnimationMs = 220;

    ChatTranscriptView(const LiveState& live, const RunCommands& runs, const UserTaskQueue& queue, ChatTranscriptRowFactory rows,
                       DerozuLiveChatPanel::Binding thinkingExpanded, QWidget* parent = nullptr);
    ~ChatTranscriptView() override;

    // Aligns the bottom anchor with the bottom edge of the visible area, gliding with an
    // ease-out of 0.22 s or at once. The view stays there while rows near the bottom are
    // built, until the user scrolls by hand.
    void scrollChatToBottom(bool animated);

    QScrollArea* scrollArea() const { return m_scroll; }
    DerozuLiveChatPanel* liveRunPanel() const;
    QPropertyAnimation* scrollAnimation() const { return m_animation; }
    ChatTranscriptScroll lastScroll() const { return m_lastScroll; }
    // The message ids in row order, and the row widget of one (null while not built).
    QList<QUuid> rowIDs() const;
    QWidget* rowWidget(const QUuid& messageID) const;
    qsizetype builtRowCount() const;
    // True while changes of the engine wait for the next frame to be shown, or the rows
    // near the view are still being built.
    bool isSyncPending() const;

Q_SIGNALS:
    // Each scroll to the bottom asked, by a trigger or by a caller.
    void scrolledToBottom(ChatTranscriptScroll kind);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleSync();
    void sync();
    void updateLivePanel();

    const LiveState& m_live;
    const RunCommands& m_runs;
    const UserTaskQueue& m_queue;
    DerozuLiveChatPanel::Binding m_thinkingExpanded;
    QScrollArea* m_scroll = nullptr;
    ChatTranscriptRowStack* m_stack = nullptr;
    QWidget* m_topEdge = nullptr;
    QWidget* m_bottomEdge = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    ChatTranscriptWatch m_watched;
    ChatTranscriptScroll m_lastScroll = ChatTranscriptScroll::none;
    bool m_messagesDirty = false;
    bool m_shownOnce = false;
    CoalescedCall m_syncLater{*this, [this] { sync(); }, CoalescedCall::Pace::frame};
};
