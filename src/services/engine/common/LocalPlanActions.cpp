/*
 * Keeps a table from fixed summaries to callable actions and runs them on request. names() is the
 * gate for both sides: install drops a summary that is not in it, and perform refuses one. Between
 * lookup and call, perform asks confirmationFor whether the user must agree first.
 */
#include "services/engine/common/LocalPlanActions.h"

#include "services/foundation/TaskAuditLog.h"

namespace {

constexpr int kLocalPlanAuditEntries = 25;

} // namespace

LocalPlanActions::LocalPlanActions()
{
    // Goes through install, so this summary must also stand in names() or the action would be
    // silently dropped.
    install(QStringLiteral("Show audit log"), [](const Request&, const CancelToken&) {
        return ToolResult::success(QStringLiteral("✅ ") + TaskAuditLog::formatSummary(kLocalPlanAuditEntries));
    });
}

const QStringList& LocalPlanActions::names()
{
    // These strings are keys compared exactly, case included. confirmationFor repeats three of
    // them as literals; renaming one only here would let that action run without its question.
    static const QStringList all{
        QStringLiteral("Show audit log"),
        QStringLiteral("Open DUZIVE source for self-improvement"),
        QStringLiteral("Open DUZIVE sandbox for self-improvement"),
        QStringLiteral("Build DUZIVE in sandbox"),
        QStringLiteral("Apply sandbox to master"),
        QStringLiteral("List project vault"),
        QStringLiteral("Save credential to vault"),
        QStringLiteral("Smoke test orchestration intelligence"),
        QStringLiteral("Deploy DUZIVE Mac Windows website"),
        QStringLiteral("Create E2E orchestration script"),
        QStringLiteral("Show orchestration playbook"),
    };
    return all;
}

bool LocalPlanActions::isAction(const QString& summary)
{
    return names().contains(summary);
}

std::optional<RemoteWorkConfirmation::Work> LocalPlanActions::confirmationFor(const QString& summary,
                                                                              const QString& folder)
{
    if (summary == QLatin1String("Save credential to vault"))
        return RemoteWorkConfirmation::Work{summary, folder};
    // These two have no argument to show, so the question carries an empty one.
    if (summary == QLatin1String("Apply sandbox to master") || summary == QLatin1String("Deploy DUZIVE Mac Windows website"))
        return RemoteWorkConfirmation::Work{summary, QString()};
    return std::nullopt;
}

void LocalPlanActions::install(const QString& summary, Action action)
{
    if (!isAction(summary))
        return;
    // An empty callable uninstalls the action, so perform never finds an entry it cannot call.
    if (action)
        m_actions.insert(summary, std::move(action));
    else
        m_actions.remove(summary);
}

bool LocalPlanActions::isInstalled(const QString& summary) const
{
    return m_actions.contains(summary);
}

ToolResult LocalPlanActions::perform(const QString& summary, const Request& request, const CancelToken& cancel) const
{
    if (!isAction(summary))
        return ToolResult::failure(QString());
    // `found` points into m_actions until the action returns, so install must not run during a
    // perform.
    const auto found = m_actions.constFind(summary);
    if (found == m_actions.constEnd())
        return ToolResult::failure(notAvailableText(summary));
    // Asked only once the action is known to be installed, so nobody confirms work that cannot
    // run. The cancel token is passed along to the confirmation.
    if (const std::optional<RemoteWorkConfirmation::Work> work = confirmationFor(summary, request.folder)) {
        if (const std::optional<QString> refusal = RemoteWorkConfirmation::refusalUnlessAllowed(request.origin, *work, &cancel))
            return ToolResult::failure(*refusal);
    }
    return (*found)(request, cancel);
}

QString LocalPlanActions::notAvailableText(const QString& summary)
{
    return QStringLiteral("Error: ") + summary + QStringLiteral(" is not available in this build yet");
}

QString LocalPlanActions::credentialHintText()
{
    // Fixed text that repeats nothing from the user's message.
    return QStringLiteral("Could not parse credential from message. Try: "
                          "\"password is Tr4il-Mix for deploy@build.example.com\"");
}
