#include "services/jobs/RestartResumeStore.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/ProcessTable.h"
#include "platform/Dialogs.h"
#include "platform/Setting.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/foundation/ApplicationShell.h"
#include "services/foundation/SecretRedactor.h"
#include "services/projects/KnownProjectsRegistry.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <chrono>

namespace {

const Setting<QByteArray> restartPendingSetting{"duzive.pendingRestartSession", QByteArray()};

// How often, and for how long at most, a relaunched instance looks whether the one it
// replaces has exited; past that it goes on regardless.
constexpr std::chrono::milliseconds kPreviousInstancePoll{100};
constexpr int kPreviousInstancePolls = 300;

// Whether a process with that id still exists (one of another user counts too).
std::optional<QString> restartRedacted(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(SecretRedactor::redact(*text)) : std::nullopt;
}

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
    Dialogs::ask(question, nullptr, [projectPath, reason, agent, workspaceRoot](const DialogAnswer& answer) {
        if (!answer.accepted)
            return;
        PendingSession session;
        session.projectPath = projectPath ? projectPath : workspaceRoot;
        if (agent) {
            // The defaults file is plain text on disk: a key typed into a prompt stays out.
            session.chatPrompt =
                restartRedacted(agent->queuedPrompt.isEmpty() ? agent->lastUserPrompt : agent->queuedPrompt);
            session.taskTitle = restartRedacted(agent->liveTaskTitle);
        }
        session.savedAt = Clock::shared().now();
        session.reason = reason;
        restartPendingSetting.set(session.encode());
        // The new instance reads the file as it starts: it must hold the session first.
        auto flush = [] { return UserDefaults::standard().flush(); };
        WorkPool::run(std::move(flush)).then(QCoreApplication::instance(), [](bool) {
            if (const std::shared_ptr<ApplicationShell> shell = ApplicationShell::registered())
                shell->relaunch();
        });
    });
}

const char* RestartResumeStore::relaunchedFromVariable()
{
    return "DUZIVE_RELAUNCHED_FROM_PID";
}

void RestartResumeStore::afterPreviousInstance(QObject* context, std::function<void()> apply)
{
    const qint64 previous = qEnvironmentVariable(relaunchedFromVariable()).toLongLong();
    // Children of this instance are no relaunch of it.
    qunsetenv(relaunchedFromVariable());
    if (!(previous > 0 && ProcessTable::isRunning(previous))) {
        apply();
        return;
    }
    const QPointer<QObject> guard(context);
    auto polls = std::make_shared<int>(0);
    auto applyOnce = std::make_shared<std::function<void()>>(std::move(apply));
    m_previousInstanceWatch = Clock::shared().repeating(kPreviousInstancePoll, context, [this, guard, previous, polls,
                                                                                         applyOnce] {
        if (*polls < 0 || ((previous > 0 && ProcessTable::isRunning(previous)) && ++*polls < kPreviousInstancePolls))
            return;
        *polls = -1;
        // The timer is let go after this tick of it has returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { m_previousInstanceWatch.reset(); }, Qt::QueuedConnection);
        // The previous instance's last write is on disk now; read it before consuming.
        auto reload = [] { UserDefaults::standard().reload(); };
        WorkPool::run(std::move(reload)).then(QCoreApplication::instance(), [guard, applyOnce] {
            if (guard && *applyOnce)
                (*applyOnce)();
        });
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
