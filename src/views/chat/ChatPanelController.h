#pragma once

#include "models/ChatMessage.h"
#include "views/chat/ChatFailureWatch.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class ChatEngineGateway;
class ModelRegistry;
class StudioPreferences;
class WorkspaceStore;

// What the chat panel decides without pixels: the composer's text, the user message
// being edited, and how a submitted request, a resend and the queued prompt enter the
// agent engine. Main thread only; the panel's widgets bind to `input` and call the
// operations, and the panel hands every change of the transcript or the status line to
// watchForFailures().
class ChatPanelController : public QObject {
    Q_OBJECT

public:
    ChatPanelController(std::unique_ptr<ChatEngineGateway> engine, WorkspaceStore& workspace,
                        ModelRegistry& registry, StudioPreferences& preferences, QObject* parent = nullptr);
    ~ChatPanelController() override;

    ChatEngineGateway& engine() const { return *m_engine; }

    QString input() const { return m_input; }
    void setInput(const QString& input);
    std::optional<QUuid> editingMessageID() const { return m_editingMessageID; }

    // The send button is live while the composer holds text or attachments.
    bool canSend() const;
    // The folder a request from the chat works in: the chat's project (the open folder
    // as its fallback), else the open folder, else the program's own source folder where
    // this machine has one; none (the Home chat) otherwise.
    std::optional<QString> projectFolder() const;

    // The one entry of what the user typed, dictated or pasted: flushes the queued prompt
    // from an empty composer, carries out a to-do command, resends an edited message,
    // rewrites the queued prompt being edited, or queues, runs beside or runs now.
    void submit();
    // submit() on a later turn of the event loop, after the current event (Return in the
    // composer, "Edit & Reapply").
    void submitSoon();
    // Sends the queued prompt at once as a background job; a blank queue does nothing.
    void sendQueued();

    // Loads a user message into the composer for editing; the next submit cuts the
    // transcript before it and sends the new text in its place.
    void startEditingMessage(const ChatMessage& message);
    void cancelEditingMessage();
    // "Edit & Reapply": loads the message and resends its own text.
    void editAndReapply(const ChatMessage& message);
    // With typed text, stops everything and sends that text instead (the transcript
    // stays); without, re-runs the chat from that user message.
    void reapplyUserMessage(const QUuid& id);

    // Drops one composer attachment by id; the others keep their order.
    void removePendingAttachment(const QUuid& id);
    // Files and folders dropped, pasted or picked: they become pending attachments, the
    // composer's path lines leave its text, and each folder among them opens as the
    // workspace's project with its chat resumed (the last one stays open).
    void ingestDroppedURLs(const QList<QUrl>& urls);
    // "Edit Queued": the queued prompt and its attachments replace the composer's, and a
    // message edit ends. The queued prompt stays until it is saved, sent or deleted.
    void loadQueuedForEdit();

    // The panel's failure watch: the newest failure reaches the silent fixer once.
    void watchForFailures();
    // The same on the next turn of the event loop, once for any number of calls before
    // it: what to connect to the engine's transcript and status-line signals, which fire
    // for every streamed piece of a reply.
    void watchForFailuresSoon();
    // Tests replace the fixer; the default runs the silent fix engine on the work pool.
    void setFailureFixer(ChatFailureWatch::Fixer fixer);

Q_SIGNALS:
    void inputChanged(const QString& input);
    void editingMessageIDChanged();

private:
    void setEditingMessageID(const std::optional<QUuid>& id);
    void absorbPathsFromInput();
    void resendEditedMessage(const QString& text);
    // The position of a user message in the transcript; none when it is gone or is no
    // user message.
    std::optional<qsizetype> userMessagePosition(const QList<ChatMessage>& messages, const QUuid& id) const;
    void cutTranscriptBefore(qsizetype position);

    std::unique_ptr<ChatEngineGateway> m_engine;
    WorkspaceStore& m_workspace;
    ModelRegistry& m_registry;
    StudioPreferences& m_preferences;
    QString m_input;
    std::optional<QUuid> m_editingMessageID;
    ChatFailureWatch m_failureWatch;
    bool m_failureWatchScheduled = false;
};
