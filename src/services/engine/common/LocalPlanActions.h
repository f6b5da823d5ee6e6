#pragma once

#include "models/RequestOrigin.h"
#include "platform/CancelToken.h"
#include "services/foundation/RemoteWorkConfirmation.h"
#include "services/tools/ToolResult.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The built-in actions that a local plan without tool calls names by its summary
// ("Show audit log", "List project vault", …). Each action is a blocking call that the
// engine runs on the work pool; its result is the plan's whole answer: its text, success
// or failure alike, is what the user reads, and its `ok` alone says which it was. The
// services behind most of them live in areas the engine does not own, so
// they are installed at start-up; a known action with nothing installed answers that it
// is not available in this build.
class LocalPlanActions {
public:
    struct Request {
        QString prompt;
        // The chat's project root, or the projects folder when the chat has none.
        QString folder;
        // Whom the plan works for; an action that changes DUZIVE, the vault or a live
        // site asks the user here first when the plan works for another device.
        RequestOrigin origin = RequestOrigin::typed;
    };
    using Action = std::function<ToolResult(const Request& request, const CancelToken& cancel)>;

    // Installs the actions whose services the engine can always reach (the audit log).
    LocalPlanActions();

    // The exact summaries that name a built-in action.
    static const QStringList& names();
    static bool isAction(const QString& summary);
    // What the user here is asked before the action runs for a task from another device:
    // the action and its main argument (the vault's folder, never the credential); none
    // for an action that needs no confirmation.
    static std::optional<RemoteWorkConfirmation::Work> confirmationFor(const QString& summary, const QString& folder);

    // Replaces the action of a known summary; an unknown summary is ignored.
    void install(const QString& summary, Action action);
    bool isInstalled(const QString& summary) const;

    // Runs the action (blocking), after the user's confirmation where the request came
    // from another device and the action asks for it; a refusal is a failure with its text
    // and runs nothing. A summary that names no action gives a failure with an empty text.
    ToolResult perform(const QString& summary, const Request& request, const CancelToken& cancel) const;

    // The answer of a known action whose service is not part of this build.
    static QString notAvailableText(const QString& summary);
    // The answer of "Save credential to vault" when no credential could be read from the
    // request: an example in the form the vault accepts.
    static QString credentialHintText();

private:
    QHash<QString, Action> m_actions;
};
