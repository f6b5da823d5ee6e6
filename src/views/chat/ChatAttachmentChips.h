#pragma once

#include "models/ChatAttachment.h"

#include <QList>
#include <QWidget>

// The chips of the files and folders a sent message carried, in list order: a folder as
// "📁" and its name, a file as its 28-point thumbnail and its name. The chips only show.
class ChatAttachmentChips : public QWidget {
    Q_OBJECT

public:
    explicit ChatAttachmentChips(const QList<ChatAttachment>& attachments, QWidget* parent = nullptr);

    // The last path component of the attachment's file URL (a trailing "/" ignored).
    static QString displayName(const ChatAttachment& attachment);

    const QList<ChatAttachment>& attachments() const { return m_attachments; }
    QList<QWidget*> chips() const { return m_chips; }

private:
    QWidget* makeChip(const ChatAttachment& attachment);

    QList<ChatAttachment> m_attachments;
    QList<QWidget*> m_chips;
};
