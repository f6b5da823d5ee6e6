#pragma once

#include "models/ChatAttachment.h"
#include "views/chat/ChatQueueBarState.h"
#include "views/chat/ComposerAttachmentTiles.h"

#include <QList>
#include <QWidget>

class ChatPanelController;
class ChatRoundedCard;
class LineClampedLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class LiveState;
class RunCommands;
class StudioPreferences;

// The card above the composer: while a sent message is being edited, a banner that says
// so with "Cancel"; otherwise the engine's one queued prompt with its hint, attachments
// and text, and the buttons to load it into the composer, delete it or send it now.
// It keeps nothing of its own: it follows the engine, the controller and the queue mode
// as they publish, and takes no room when there is nothing to show.
class ChatQueueBar : public QWidget {
    Q_OBJECT

public:
    ChatQueueBar(const LiveState& live, RunCommands& runs, StudioPreferences& prefs, ChatPanelController& controller,
                 QWidget* parent = nullptr);

    static constexpr int kImageThumbSize = 36;
    static constexpr int kStripMaxHeight = 40;

    // One row of chips for the queued attachments, in list order: a folder chip, a
    // 36-point picture, or a file chip with the attachment thumbnail (also for a
    // picture that does not decode). `kinds` receives what each item became.
    static QWidget* queuedAttachmentRow(const QList<ChatAttachment>& attachments, QWidget* parent,
                                        QList<ComposerAttachmentTiles::Kind>* kinds = nullptr);

    const ChatQueueBarState& state() const { return m_state; }

    // The parts as drawn, for the panel's tests.
    QWidget* frame() const;
    QWidget* banner() const { return m_banner; }
    QLabel* bannerBadge() const { return m_bannerBadge; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* bannerHint() const { return m_bannerHint; }
    QWidget* card() const { return m_card; }
    QLabel* editingBadge() const { return m_editingBadge; }
    QWidget* queuedHint() const { return m_queuedHint; }
    QLabel* queuedCountLabel() const { return m_queuedCount; }
    QLabel* toSendLabel() const { return m_toSend; }
    QLabel* multitaskingLabel() const { return m_multitasking; }
    QPushButton* editQueuedButton() const { return m_editQueued; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* sendNowButton() const { return m_sendNow; }
    QScrollArea* attachmentStrip() const { return m_strip; }
    // What each strip item shows, in list order; empty while the strip is hidden.
    const QList<ComposerAttachmentTiles::Kind>& stripKinds() const { return m_stripKinds; }
    LineClampedLabel* preview() const { return m_preview; }

private:
    void buildBanner(QWidget* frame);
    void buildCard(QWidget* frame);
    void refresh();
    void rebuildStrip();

    const LiveState& m_live;
    RunCommands& m_runs;
    StudioPreferences& m_prefs;
    ChatPanelController& m_controller;
    ChatQueueBarState m_state;

    ChatRoundedCard* m_frame = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerBadge = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_bannerHint = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_editingBadge = nullptr;
    QWidget* m_queuedHint = nullptr;
    QLabel* m_queuedCount = nullptr;
    QLabel* m_toSend = nullptr;
    QLabel* m_multitasking = nullptr;
    QPushButton* m_editQueued = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_sendNow = nullptr;
    QScrollArea* m_strip = nullptr;
    QList<ChatAttachment> m_stripAttachments;
    QList<ComposerAttachmentTiles::Kind> m_stripKinds;
    LineClampedLabel* m_preview = nullptr;
};
