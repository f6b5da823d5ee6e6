#pragma once

#include <QString>

// One changed file of the open repository, as the Changes panel lists it.
struct GitFileStatus {
    QString id;
    QString path;
    QString status;
    QString indexStatus;    // the staged status letter
    QString workTreeStatus; // the unstaged status letter
    int additions = 0;
    int deletions = 0;

    bool operator==(const GitFileStatus&) const = default;
};
