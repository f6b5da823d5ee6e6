#include "services/jobs/RestartResumeStore.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/Dialogs.h"
#include "platform/Setting.h"
#include "services/foundation/ApplicationShell.h"
#include "services/projects/KnownProjectsRegistry.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const Setting<QByteArray> restartPendingSetting{"duzive.pendingRestartSession", QByteArray()};

std::optional<QString> restartOptionalText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

QByteArray RestartResumeStore::PendingSession::encode() const
{
    QJsonObject object;
    if (projectPath)
        object.insert(QStringLiteral("projectPath"), *projectPath);
    if (chatPrompt)
        object.insert(QStringLiteral("chatPrompt"), *chatPrompt);
    if (taskTitle)
        object.insert(QStringLiteral("taskTitle"), *taskTitle);
    object.insert(QStringLiteral("savedAt"), DateCodec::toReferenceSeconds(savedAt));
    object.insert(QStringLiteral("reason"), reason);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<RestartResumeStore::PendingSession> RestartResumeStore::PendingSession::decode(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue savedAt = object.value(QStringLiteral("savedAt"));
    const QJsonValue reason = object.value(QStringLiteral("reason"));
    if (!savedAt.isDouble() || !reason.isString())
        return std::nullopt;
    return PendingSession{restartOptionalText(object, QStringLiteral("projectPath")),
                          restartOptionalText(object, QStringLiteral("chatPrompt")),
                          restartOptionalText(object, QStringLiteral("taskTitle")),
                          DateCodec::fromReferenceSeconds(savedAt.toDouble()), reason.toString()};
}

RestartResumeStore& RestartResumeStore::shared()
{
    static RestartResumeStore store;
    return store;
}

void RestartResumeStore::requestRestartIfNeeded(const std::optional<QString>& projectPath, const QString& reason,
                                                const std::optional<AgentState>& agent,
                                                const std::optional<QString>& workspaceRoot)
{
    if (!KnownProjectsRegistry::isDuziveSourcePath(projectPath.value_or(QString())))
        return;
    DialogRequest question;
    question.kind = DialogRequest::Kind::question;
    question.title = QStringLiteral("Restart DUZIVE?");
    question.message = reason
        + QStringLiteral("\n\nThe app must restart for this change to take effect. Your chat and pending task "
                         "will resume automatically.");
    question.acceptLabel = QStringLiteral("Restart Now");
    question.otherLabel = QStringLiteral("Later");
    Dialogs::ask(question, nullptr, [this, projectPath, reason, agent, workspaceRoot](const DialogAnswer& answer) {
        if (!answer.accepted)
            return;
        PendingSession session;
        session.projectPath = projectPath ? projectPath : workspaceRoot;
        if (agent) {
            session.chatPrompt = agent->queuedPrompt.isEmpty() ? agent->lastUserPrompt : agent->queuedPrompt;
            session.taskTitle = agent->liveTaskTitle;
        }
        session.savedAt = Clock::shared().now();
        session.reason = reason;
        restartPendingSetting.set(session.encode());
        if (const std::shared_ptr<ApplicationShell> shell = ApplicationShell::registered())
            shell->relaunch();
    });
}

std::optional<RestartResumeStore::PendingSession> RestartResumeStore::consumePending()
{
    const std::optional<QByteArray> data = restartPendingSetting.stored();
    if (!data)
        return std::nullopt;
    std::optional<PendingSession> session = PendingSession::decode(*data);
    if (session)
        restartPendingSetting.remove();
    return session;
}
