/*
 * Assembles the foot of the chat column once, in its constructor, passing the shared state and
 * command objects on to the rows and keeping no reference to them itself.
 */
#include "views/chat/ChatFooterDeck.h"

#include "views/agent/TaskQueuePanelView.h"
#include "views/chat/AgentWorkerStatsBar.h"
#include "views/chat/ChatQueueBar.h"
#include "views/chat/ChatTodoPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ChatFooterDeck::ChatFooterDeck(const LiveState& live, RunCommands& runs, ModelRegistry& registry,
                               StudioPreferences& prefs, const UserTaskQueue& queue, ChatPanelController& controller, QWidget* composer,
                               QWidget* parent)
    : QWidget(parent)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowSpacing);

    m_statsBar = new AgentWorkerStatsBar(live, registry, prefs, this);
    rows->addWidget(m_statsBar);

    // The outer layout has no margins, so this wrapper insets the to-do panel alone: in a deck 400
    // wide the panel gets 368.
    auto* todoInset = new QWidget(this);
    auto* todoRow = new QHBoxLayout(todoInset);
    todoRow->setContentsMargins(kTodoSideInset, 0, kTodoSideInset, 0);
    m_todos = ChatTodoPanel::make(runs, queue, false, todoInset);
    todoRow->addWidget(m_todos);
    rows->addWidget(todoInset);

    m_queueBar = new ChatQueueBar(live, runs, prefs, controller, this);
    rows->addWidget(m_queueBar);

    if (composer) {
        // Held through a QPointer, so composer() reads null if the widget is destroyed first; a
        // null argument leaves three rows.
        m_composer = composer;
        composer->setParent(this);
        rows->addWidget(composer);
    }
}
