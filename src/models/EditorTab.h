#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

// One open tab of the editor.
struct EditorTab {
    QUuid id;
    std::optional<QUrl> url; // absent for a tab without a file
    QString title;
    QString text;
    bool dirty = false;
    bool isDiff = false;
    std::optional<QString> diffPath; // the file a diff is about
    bool isPDF = false;
    // Opened from a file that could not be read as text (binary, too large, unreadable):
    // shown empty and never written back, so the file keeps its content.
    bool unreadable = false;

    bool operator==(const EditorTab&) const = default;
};
