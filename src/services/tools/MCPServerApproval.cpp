#include "services/tools/MCPServerApproval.h"

#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/WorkPool.h"
#include "services/foundation/RemoteWorkConfirmation.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/tools/MCPApprovalStore.h"
#include "services/tools/ToolContext.h"

#include <QSet>
#include <algorithm>
#include <QStringList>
#include <mutex>

namespace MCPServerApproval {

namespace {

// Names whose question is open: a second call of the same server meanwhile is not asked
// twice, it answers that the server waits for the user.
std::mutex& openMutex()
{
    static std::mutex mutex;
    return mutex;
}

QSet<QString>& openQuestions()
{
    static QSet<QString> names;
    return names;
}

// Characters that a dialog would not show as themselves (line breaks, control and
// direction marks) are written as escapes, so that nothing of the command line hides.
bool isHidden(QChar ch)
{
    switch (ch.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString visible(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar ch : text) {
        if (isHidden(ch))
            shown += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += ch;
    }
    return shown;
}

// An argument as it would be typed: plain when it needs no quoting, else in single quotes,
// so that the user sees where each argument begins and ends.
QString shownArgument(const QString& argument)
{
    const auto plain = [](QChar ch) {
        return ch.isLetterOrNumber() || QStringView(u"-_./:=@%+,").contains(ch);
    };
    if (!argument.isEmpty() && std::all_of(argument.cbegin(), argument.cend(), plain))
        return argument;
    return visible(Shell::quote(argument));
}

QString shownCommandLine(const MCPClient::ServerConfig& server)
{
    QStringList parts{shownArgument(server.command)};
    for (const QString& argument : server.args)
        parts << shownArgument(argument);
    return parts.join(QLatin1Char(' '));
}

class OpenQuestion {
public:
    explicit OpenQuestion(const QString& name) : m_name(name)
    {
        std::lock_guard lock(openMutex());
        m_owned = !openQuestions().contains(name);
        if (m_owned)
            openQuestions().insert(name);
    }
    ~OpenQuestion()
    {
        if (!m_owned)
            return;
        std::lock_guard lock(openMutex());
        openQuestions().remove(m_name);
    }
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;

    // False when another call is already asking about this server.
    bool owned() const { return m_owned; }

private:
    QString m_name;
    bool m_owned = false;
};

bool fromAnotherDevice()
{
    const ToolContext* context = ToolContext::current();
    return context && RemoteWorkConfirmation::isNeeded(context->origin);
}

} // namespace

std::optional<QString> refusalUnlessApproved(const MCPClient::ServerConfig& server)
{
    using MCPApprovalStore::Decision;
    if (const std::optional<Decision> decided = MCPApprovalStore::decisionFor(server))
        return *decided == Decision::allowed ? std::nullopt : std::optional<QString>(refusedText(server.name));

    // Nobody can answer here: no dialogs (a headless run), or the application is closing.
    if (!Dialogs::installed() || WorkPool::isShuttingDown())
        return waitingText(server.name);
    const OpenQuestion question(server.name);
    if (!question.owned())
        return waitingText(server.name);
    // Another call may have been answered while this one looked.
    if (const std::optional<Decision> decided = MCPApprovalStore::decisionFor(server))
        return *decided == Decision::allowed ? std::nullopt : std::optional<QString>(refusedText(server.name));

    // A stopped run ends the question as "Cancel".
    const ToolContext* context = ToolContext::current();
    const QString text = questionText(server, fromAnotherDevice(), MCPApprovalStore::changedFiles(server));
    const bool allowed = Dialogs::question(questionTitle(), text,
                                           QStringLiteral("Allow"), QStringLiteral("Cancel"),
                                           context ? &context->cancel : nullptr);
    MCPApprovalStore::record(server, allowed ? Decision::allowed : Decision::refused);
    StudioLog::info(QStringLiteral("MCP server '%1' %2 by the user: %3")
                        .arg(SecretRedactor::redact(visible(server.name)), allowed ? QStringLiteral("allowed")
                                                                                    : QStringLiteral("refused"),
                             SecretRedactor::redact(shownCommandLine(server))));
    if (!allowed)
        return refusedText(server.name);
    return std::nullopt;
}

QString questionTitle()
{
    return QStringLiteral("Start MCP server?");
}

QString questionText(const MCPClient::ServerConfig& server, bool fromAnotherDevice, const QStringList& changedFiles)
{
    QString text = QStringLiteral("The MCP server \"") + visible(server.name)
        + QStringLiteral("\" in mcp-servers.json wants to start this program on this computer:\n\n")
        + shownCommandLine(server);
    if (!server.env.isEmpty()) {
        QStringList variables;
        for (auto it = server.env.cbegin(); it != server.env.cend(); ++it)
            variables << visible(it.key()) + QLatin1Char('=') + visible(SecretRedactor::redact(it.value()));
        text += QStringLiteral("\n\nWith these environment variables:\n") + variables.join(QLatin1Char('\n'));
    }
    if (!changedFiles.isEmpty()) {
        QStringList shown;
        for (const QString& file : changedFiles)
            shown << visible(file);
        text += QStringLiteral("\n\nThe command line is the one you answered for, but what it runs changed since: "
                               "this file has other content now:\n")
            + shown.join(QLatin1Char('\n'));
    }
    if (fromAnotherDevice)
        text += QStringLiteral("\n\nA task sent from another device asked for this server; only you can allow it here.");
    text += QStringLiteral("\n\nAllow it only if you added this server yourself. DUZIVE asks again whenever its "
                           "command line, or a file it runs, changes.");
    return text;
}

QString waitingText(const QString& serverName)
{
    return QStringLiteral("Error: MCP server '") + serverName
        + QStringLiteral("' waits for the user's approval in DUZIVE and was not started.");
}

QString refusedText(const QString& serverName)
{
    return QStringLiteral("Error: MCP server '") + serverName
        + QStringLiteral("' was refused by the user in DUZIVE and was not started. It stays refused until its "
                         "command line in mcp-servers.json, or a file it runs, changes.");
}

} // namespace MCPServerApproval
