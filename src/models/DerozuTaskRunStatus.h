#pragma once

// The run state of one agent task. Held only in memory: it has no stored form.
enum class DerozuTaskRunStatus {
    running,
    done,
    failed,
    queued,
    cancelled,
};
