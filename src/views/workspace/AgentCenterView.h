#pragma once

#include "views/workspace/AgentColumnSplit.h"
#include "views/workspace/AgentViewParts.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class ChatComposer;
class ChatPanelController;
class ChatPanelHeader;
class ComposerAttachmentTiles;
class ChatProjectContextBar;
class ChatStatusColumn;
class ChatStatusStrip;
class ChatTranscriptView;
class CopyToolbarButton;
class ModelRegistry;
class PanelResizeHandle;
class QLabel;
class QVBoxLayout;
class StudioPreferences;
class WorkingTasksBar;
class WorkspaceStore;

// The agent chat panel, the right-hand column of the main window (which sets its
// width): the header band, the chat's project bar, then the status column and the chat
// column side by side with a divider between them. The chat column holds the title row
// with "Copy chat", the transcript (messages and the live run), the footer deck (worker
// stats, to-dos, the queued prompt and the composer), and the working tasks strip
// floating over its bottom-trailing corner.
//
// The status column's width is the preference "ws.agentStatusColumnWidth": the divider
// keeps a drag within 240…720 points and every step is stored at once. In a panel too
// narrow for both, the status column gives way so that the chat keeps its reading room
// (`AgentColumnSplit`): narrower, down to its minimum, then folded into a strip of card
// marks whose click shows the column over the chat's leading edge until the next click.
// The stored width is kept for a wider panel.
class AgentCenterView : public QWidget {
    Q_OBJECT
public:
    static constexpr double statusColumnMinWidth = AgentColumnSplit::statusMinWidth;
    static constexpr double statusColumnMaxWidth = AgentColumnSplit::statusMaxWidth;
    static constexpr int chatRoomWidth = AgentColumnSplit::chatRoomWidth;
    // A column shorter than this folds the footer's to-do row away, so that the transcript
    // keeps room to read; the status column's To-dos card (a mark on the folded strip)
    // still holds the list.
    static constexpr int todoRowRoomHeight = 700;

    // `agent`: what the panel's rows read and ask of the agent engine.
    AgentCenterView(const AgentViewParts& agent, WorkspaceStore& workspace, ModelRegistry& registry,
                    StudioPreferences& prefs, QWidget* parent = nullptr);
    ~AgentCenterView() override;

    // The transcript area and the footer deck. The panel takes ownership and deletes the
    // widget a later call replaces; null empties the slot. An empty transcript slot
    // shows the bare transcript ground; an empty footer takes no room.
    void setTranscriptWidget(QWidget* widget);
    void setFooterWidget(QWidget* widget);
    QWidget* transcriptWidget() const { return m_transcript; }
    QWidget* footerWidget() const { return m_footer; }

    // A task row's remembered expansion: `fallback` until one is written; a written
    // value is kept for the panel's life. The binding refers to the panel and must not
    // outlive it.
    struct BoolBinding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    BoolBinding taskExpandedBinding(const QUuid& id, bool fallback);
    bool taskExpanded(const QUuid& id, bool fallback) const { return m_expandedTaskIDs.value(id, fallback); }
    void setTaskExpanded(const QUuid& id, bool expanded) { m_expandedTaskIDs.insert(id, expanded); }

    ChatPanelHeader* header() const { return m_header; }
    ChatProjectContextBar* contextBar() const { return m_contextBar; }
    ChatStatusColumn* statusColumn() const { return m_statusColumn; }
    PanelResizeHandle* statusDivider() const { return m_statusDivider; }
    // Shown in place of the column and its divider while the column is folded.
    ChatStatusStrip* statusStrip() const { return m_statusStrip; }
    bool statusFolded() const { return m_split.statusFolded; }
    // The folded column shown over the chat (the strip's click).
    bool statusOverChat() const { return m_statusOverChat; }
    void setStatusOverChat(bool shown);
    QWidget* chatColumn() const { return m_chatColumn; }
    QLabel* chatTitleLabel() const { return m_chatTitle; }
    CopyToolbarButton* copyChatButton() const { return m_copyChat; }
    WorkingTasksBar* workingTasksBar() const { return m_workingTasks; }
    // What the composer submits through: the input, editing and the error watch.
    ChatPanelController* controller() const { return m_controller; }
    ChatTranscriptView* transcript() const;
    ChatComposer* composer() const;
    ComposerAttachmentTiles* attachmentTiles() const;

Q_SIGNALS:
    // The engine's messages or status line changed: what the panel's error watch reads.
    void messagesRendered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildChatColumn();
    QWidget* buildTranscript(WorkspaceStore& workspace);
    void refreshContextBar();
    void layoutColumns();
    bool eventFilter(QObject* watched, QEvent* event) override;

    const AgentViewParts m_agent;
    WorkspaceStore& m_workspace;
    StudioPreferences& m_prefs;
    QHash<QUuid, bool> m_expandedTaskIDs;

    ChatPanelHeader* m_header = nullptr;
    ChatProjectContextBar* m_contextBar = nullptr;
    ChatStatusColumn* m_statusColumn = nullptr;
    PanelResizeHandle* m_statusDivider = nullptr;
    ChatStatusStrip* m_statusStrip = nullptr;
    QWidget* m_statusOverChatEdge = nullptr;
    QWidget* m_row = nullptr; // the status column and the chat, placed by layoutColumns
    AgentColumnSplit m_split;
    bool m_statusOverChat = false;
    QWidget* m_chatColumn = nullptr;
    QLabel* m_chatTitle = nullptr;
    CopyToolbarButton* m_copyChat = nullptr;
    QVBoxLayout* m_transcriptSlot = nullptr;
    QWidget* m_transcriptGround = nullptr;
    QPointer<QWidget> m_transcript;
    QWidget* m_footerDeck = nullptr;
    QVBoxLayout* m_footerSlot = nullptr;
    QPointer<QWidget> m_footer;
    WorkingTasksBar* m_workingTasks = nullptr;
    ChatPanelController* m_controller = nullptr;
    QPointer<ChatTranscriptView> m_transcriptView;
    QPointer<ChatComposer> m_composer;
};
