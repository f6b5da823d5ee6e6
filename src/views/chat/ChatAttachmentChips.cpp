/*
 * Builds a row of chips from a list of attachments, all within the constructor. The list is copied
 * into the widget first, then makeChip() turns each entry into a rounded card whose look depends
 * on whether the entry is a folder. The cards are kept in a second list in the same order, so
 * index i in chips() belongs to index i in attachments().
 */
#include "views/chat/ChatAttachmentChips.h"

#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"
#include "views/chat/ChatRoundedCard.h"
#include "views/chat/ChatPanelText.h"
#include "views/chat/ComposerAttachmentTiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

ChatAttachmentChips::ChatAttachmentChips(const QList<ChatAttachment>& attachments, QWidget* parent)
    : QWidget(parent)
    , m_attachments(attachments)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const ChatAttachment& attachment : m_attachments) {
        QWidget* chip = makeChip(attachment);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    // The stretch takes the spare width, so the chips stay packed at the leading edge.
    row->addStretch(1);
}

QString ChatAttachmentChips::displayName(const ChatAttachment& attachment)
{
    // cleanPath() has to come first: fileName() of "/work/src/" is empty, while the cleaned
    // "/work/src" gives "src". A URL that is not a local file yields an empty name.
    return QFileInfo(QDir::cleanPath(attachment.url.toLocalFile())).fileName();
}

QWidget* ChatAttachmentChips::makeChip(const ChatAttachment& attachment)
{
    const bool folder = attachment.isDirectory;
    auto* chip = new ChatRoundedCard(folder ? 8 : 6, StudioTheme::withOpacity(StudioTheme::bg(), 0.5),
                                     Qt::transparent, this);
    chip->setObjectName(folder ? QStringLiteral("folderChip") : QStringLiteral("fileChip"));
    auto* content = new QHBoxLayout(chip);
    content->setSpacing(4);
    if (folder) {
        content->setContentsMargins(8, 5, 8, 5);
        content->addWidget(ChatPanelText::label(QStringLiteral("📁"), StudioFonts::caption2(), StudioTheme::primaryText(),
                                                chip));
    } else {
        content->setContentsMargins(6, 4, 6, 4);
        auto* thumb = new QLabel(chip);
        thumb->setObjectName(QStringLiteral("attachmentThumb"));
        // The pixmap is requested for this widget's pixel ratio at construction; the fixed size
        // below keeps the label's layout size independent of it.
        thumb->setPixmap(ComposerAttachmentTiles::attachmentThumb(attachment, devicePixelRatioF()));
        thumb->setFixedSize(ComposerAttachmentTiles::kThumbSize, ComposerAttachmentTiles::kThumbSize);
        content->addWidget(thumb, 0, Qt::AlignVCenter);
    }
    QLabel* name = ChatPanelText::label(displayName(attachment),
                                        StudioFonts::caption2(folder ? QFont::Medium : QFont::Normal),
                                        StudioTheme::primaryText(), chip);
    name->setObjectName(QStringLiteral("attachmentName"));
    content->addWidget(name, 0, Qt::AlignVCenter);
    return chip;
}
