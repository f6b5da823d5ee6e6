#pragma once

#include "views/chat/ChatRoundedCard.h"

#include <QImage>
#include <QString>

class QAbstractButton;
class QLabel;
class WorkspaceStore;

// A generated picture in the chat: its caption in green, the picture fitted at most 260
// points high, and "Open Media Studio", which shows the workspace's media panel.
class ChatMediaCard : public ChatRoundedCard {
    Q_OBJECT

public:
    static constexpr int kMaxImageHeight = 260;

    ChatMediaCard(WorkspaceStore& workspace, const QString& caption, const QImage& image, QWidget* parent = nullptr);

    // The row of a media message with a path: the card when the file decodes as a
    // picture (read again on every call), else the fallback line.
    static QWidget* make(WorkspaceStore& workspace, const QString& caption, const QString& path, QWidget* parent);
    // The picture at `path`, null when the file is missing or does not decode.
    static QImage load(const QString& path);

    QLabel* captionLabel() const { return m_caption; }
    QWidget* imageView() const { return m_image; }
    QAbstractButton* openButton() const { return m_open; }

private:
    QLabel* m_caption = nullptr;
    QWidget* m_image = nullptr;
    QAbstractButton* m_open = nullptr;
};

// What a media message shows when its picture is gone or unreadable: "✓ ", the caption,
// a line break and the path, in green on the tool colour.
class ChatMediaFallback : public ChatRoundedCard {
    Q_OBJECT

public:
    ChatMediaFallback(const QString& caption, const QString& path, QWidget* parent = nullptr);

    static QString text(const QString& caption, const QString& path);
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
};
