#pragma once

#include <QUrl>
#include <QUuid>

// One file or folder the user attached to a request; set when made, never changed.
struct ChatAttachment {
    QUuid id;
    QUrl url;
    bool isDirectory = false;

    bool operator==(const ChatAttachment&) const = default;
};
