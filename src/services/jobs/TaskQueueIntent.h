#pragma once

#include "services/jobs/UserTaskPriority.h"

#include <QString>
#include <optional>

// A chat text read as a request about the user's to-do queue.
struct TaskQueueIntent {
    enum class Kind {
        none,        // not a queue request
        list,        // show the to-do list
        add,         // queue `title` (the user's letter case, never empty) with `priority`
        cancel,      // cancel the to-do `reference` names
        deleteTask,  // delete the to-do `reference` names
        setPriority, // give the to-do `reference` names `priority`
        submit,      // send `text` (never empty) now as an ordinary prompt
    };

    Kind kind = Kind::none;
    QString title;
    UserTaskPriority priority = UserTaskPriority::normal;
    // Lower case; none when the request names no task.
    std::optional<QString> reference;
    QString text;

    bool operator==(const TaskQueueIntent&) const = default;

    static TaskQueueIntent makeNone() { return {}; }
    static TaskQueueIntent makeList() { return {Kind::list, {}, UserTaskPriority::normal, std::nullopt, {}}; }
    static TaskQueueIntent makeAdd(const QString& title, UserTaskPriority priority)
    {
        return {Kind::add, title, priority, std::nullopt, {}};
    }
    static TaskQueueIntent makeCancel(const std::optional<QString>& reference)
    {
        return {Kind::cancel, {}, UserTaskPriority::normal, reference, {}};
    }
    static TaskQueueIntent makeDelete(const std::optional<QString>& reference)
    {
        return {Kind::deleteTask, {}, UserTaskPriority::normal, reference, {}};
    }
    static TaskQueueIntent makeSetPriority(const std::optional<QString>& reference, UserTaskPriority priority)
    {
        return {Kind::setPriority, {}, priority, reference, {}};
    }
    static TaskQueueIntent makeSubmit(const QString& text)
    {
        return {Kind::submit, {}, UserTaskPriority::normal, std::nullopt, text};
    }
};
