#pragma once

#include <QString>

// One scene of a story video: what is spoken and shown as its subtitle, and the prompt of
// its picture.
struct StoryScene {
    QString narration;
    QString imagePrompt;

    bool operator==(const StoryScene&) const = default;
};
