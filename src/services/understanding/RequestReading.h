#pragma once

#include "services/jobs/ParsedUserJob.h"
#include "services/understanding/MasterTaskIntent.h"
#include "services/understanding/PromptIntentRouter.h"

#include <QString>
#include <optional>

// What one request is, read once when its run is prepared and carried with the run: the
// intent for the run's folder and for no folder, the parsed job, and the named yes-or-no
// readings the route walk, the loop, the tool runner and the system prompt decide by.
// Every field is what the pure keyword tests say of `prompt`; nothing here asks a model.
// A field that depends on the folder is read again by withRoot() when the run moves; a
// new prompt (one read from a file body) is a new reading.
struct RequestReading {
    // The yes-or-no readings of the lower-cased prompt, by the names the routes use.
    struct Flags {
        bool researchFirst = false;       // a build that researches before it writes
        bool ambitiousBuild = false;      // a build large enough to research first
        bool creativeWriting = false;     // a story, poem or other text to write
        bool runOnly = false;             // run or launch what is there, change nothing
        bool simpleBuild = false;         // a small app one coding agent writes
        bool directBuild = false;         // a fast single-agent build here (depends on the root)
        bool newAppBuild = false;         // a new app, neither a fix nor a browser repair
        bool fixExisting = false;         // fix the project that is there
        bool browserRepair = false;       // repair the generated web browser app
        bool incrementalEdit = false;     // a change to the project that is there
        bool browserFeature = false;      // a feature added to the generated browser
        bool directScaffold = false;      // a template scaffold by keywords alone
        bool imageRequest = false;        // a picture to make
        bool selfWork = false;            // work on DUZIVE itself
        bool readinessQuestion = false;   // asks whether a project is ready
        bool skipHyperArmySaid = false;   // the words that keep the worker army away
        bool operator==(const Flags&) const = default;
    };

    QString prompt; // as given
    QString lower;  // `prompt` lower-cased, what the keyword tests receive
    std::optional<QString> root;
    MasterTaskIntent intent;          // for `root`
    MasterTaskIntent intentWithoutRoot; // for no folder: the tool selection and the media refusal
    ParsedUserJob job;                // for `root`
    PromptIntentRouter::Kind promptKind = PromptIntentRouter::Kind::action;
    Flags flags;

    static RequestReading read(const QString& prompt, const std::optional<QString>& root);
    // The same reading for another folder: the intent, the job and the direct build read
    // again, every other field kept; the reading itself when the folder is the same.
    RequestReading withRoot(const std::optional<QString>& newRoot) const;
    // The reading a caller already holds when it was taken of `text` (moved to `root`),
    // else `text` read afresh: a part that may run for another prompt than the request's
    // (a worker's slice, a background job) reads only then.
    static RequestReading of(const QString& text, const std::optional<QString>& root, const RequestReading* known);
    // True when this reading was taken of `text` (so a caller holding it need not read again).
    bool isOf(const QString& text) const { return !prompt.isNull() && prompt == text; }

    bool operator==(const RequestReading&) const = default;

private:
    // The fields that depend on the folder, read for `newRoot`.
    void readRoot(const std::optional<QString>& newRoot);
};
