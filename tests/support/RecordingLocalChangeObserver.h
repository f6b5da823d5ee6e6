/*
 * Appends each reported change to a list without merging, so two changes to one path stay two
 * entries.
 */
#pragma once

#include "services/tools/LocalChangeNote.h"

#include <QList>

// Keeps every change the file tools note, in order.
class RecordingLocalChangeObserver final : public ToolExecutor::LocalChangeObserver {
public:
    struct Noted {
        QString path;
        std::optional<QString> content;
        bool deleted = false;
    };
    // Content is kept as reported, so absent content stays distinct from an empty string.
    QList<Noted> noted;

    void localChange(const QString& absPath, const std::optional<QString>& content, bool deleted) override
    {
        noted.append({absPath, content, deleted});
    }
};
