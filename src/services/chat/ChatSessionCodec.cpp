#include "services/chat/ChatSessionCodec.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Utf8File.h"
#include "platform/PathText.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/chat/RedactionMemo.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace ChatSessionCodec {

namespace {

constexpr qsizetype kTitleLength = 48;

// Every name that is not one of the stored role names, "streaming" included, is an
// assistant message.
ChatMessage::Role roleFrom(const QString& name)
{
    const auto role = chatMessageRoleFromCaseName(name);
    if (!role || *role == ChatMessage::Role::streaming)
        return ChatMessage::Role::assistant;
    return *role;
}

PlanChoicePayload redacted(PlanChoicePayload plan)
{
    plan.prompt = RedactionMemo::redact(plan.prompt);
    for (PlanOption& option : plan.options) {
        option.title = RedactionMemo::redact(option.title);
        option.body = RedactionMemo::redact(option.body);
    }
    return plan;
}

std::optional<QString> redacted(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(RedactionMemo::redact(*text)) : std::nullopt;
}

QString attachmentPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

// The file's text when it reads as UTF-8, else nothing.
std::optional<QString> readUtf8(const QString& path)
{
    return Utf8File::read(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
}

// The last component of a pasted path; a trailing "/" does not count.
QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path == QLatin1String("/") ? path : PathText::lastComponent(path);
}

QString titleFromUserTexts(const QStringList& userTexts, const QString& fallback)
{
    QString text;
    for (const QString& candidate : userTexts) {
        text = Text::trimmed(candidate);
        if (!text.isEmpty())
            break;
    }
    if (text.isEmpty())
        return fallback;
    // The title lands in the index unmasked otherwise; masking keeps the text non-blank.
    text = SecretRedactor::redact(text);

    QString line = text;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !Text::contains(Text::CharacterSet::Newlines, text.at(i)))
            continue;
        const QString candidate = Text::trimmed(text.mid(start, i - start), Text::CharacterSet::Whitespaces);
        if (!candidate.isEmpty()) {
            line = candidate;
            break;
        }
        start = i + 1;
    }

    QString source = line;
    if (line.startsWith(QLatin1String("/Users/")) || line.startsWith(QLatin1String("/home/"))) {
        // A pasted path: what the user wrote after it, unless a second path follows.
        const qsizetype space = line.indexOf(u' ');
        const QString rest = space < 0 ? QString() : line.mid(space + 1);
        source = !rest.isEmpty() && !rest.startsWith(u'/') ? rest : lastPathComponent(line);
    }
    if (Text::length(source) > kTitleLength)
        return Text::prefix(source, kTitleLength) + QStringLiteral("…");
    return source;
}

// A session file keeps every message but the streaming placeholders.
bool isStored(const ChatMessage& message)
{
    return message.role != ChatMessage::Role::streaming;
}

// The failure a stored row reports. A row written before the kind was kept (or with a
// name this build does not know) has none stored: its kind is decided here, from its
// text, by the rule the engine applies when it writes a row; a failure found so is
// saved with the chat from then on. This is the one place a saved reply's words are
// read for it.
ChatFailureKind failureOf(const StoredChatMessage& stored, ChatMessageRole role)
{
    if (role != ChatMessageRole::assistant)
        return ChatFailureKind::none;
    if (stored.failure) {
        if (const std::optional<ChatFailureKind> kind = chatFailureKindFromRaw(*stored.failure))
            return *kind;
    }
    return ChatFailureNotice::kindOf(stored.text);
}

} // namespace

qsizetype storedCount(const QList<ChatMessage>& messages)
{
    return std::count_if(messages.cbegin(), messages.cend(), isStored);
}

QList<StoredChatMessage> store(const QList<ChatMessage>& messages)
{
    QList<StoredChatMessage> stored;
    for (const ChatMessage& message : messages) {
        if (!isStored(message))
            continue;
        StoredChatMessage s;
        s.id = message.id;
        s.role = caseName(message.role);
        s.text = RedactionMemo::redact(message.text);
        for (const ChatAttachment& attachment : message.attachments)
            s.attachmentPaths.append(attachmentPath(attachment.url));
        s.date = message.date;
        s.canvasPath = message.canvasPath;
        s.mediaPath = message.mediaPath;
        if (message.appWritten)
            s.appWritten = true;
        if (message.failure != ChatFailureKind::none)
            s.failure = toRaw(message.failure);
        if (message.role == ChatMessage::Role::jobProgress || message.role == ChatMessage::Role::jobComplete)
            s.jobID = message.jobID;
        if (message.role == ChatMessage::Role::planChoice) {
            if (message.planChoice)
                s.planChoice = redacted(*message.planChoice);
            s.planChoiceResolved = message.planChoiceResolved;
            s.planChoiceSelectionLabel = redacted(message.planChoiceSelectionLabel);
        }
        if (message.role == ChatMessage::Role::workTrace && message.workItem) {
            const AgentWorkItem& item = *message.workItem;
            s.workItemKind = toRaw(item.kind);
            s.workItemLabel = RedactionMemo::redact(item.label);
            s.workItemPath = item.path;
            s.workItemDetail = RedactionMemo::redact(item.detail);
        }
        stored.append(s);
    }
    return stored;
}

std::optional<QString> interruptedProgressText(const QString& text)
{
    static const QString running = QStringLiteral("🔄 ");
    static const QString queued = QStringLiteral("📋 Queued background job: ");
    QStringView work;
    if (text.startsWith(queued))
        work = QStringView(text).sliced(queued.size());
    else if (text.startsWith(running))
        work = QStringView(text).sliced(running.size());
    else
        return std::nullopt;
    static const QLatin1StringView backgroundRunning("Background running: ");
    static const QString inParallel = QStringLiteral(" — running in parallel");
    if (work.startsWith(backgroundRunning))
        work = work.sliced(backgroundRunning.size());
    if (work.endsWith(inParallel))
        work.chop(inParallel.size());
    return QStringLiteral("⏹ Interrupted: ") + work.trimmed().toString();
}

qsizetype markInterruptedJobs(QList<ChatMessage>& messages)
{
    // One pass from the end: what ended after each row is known when the row is reached.
    QSet<QUuid> endedJobs;
    bool laterEnd = false;
    qsizetype marked = 0;
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        ChatMessage& row = messages[i];
        if (row.role == ChatMessage::Role::jobComplete) {
            laterEnd = true;
            if (row.jobID)
                endedJobs.insert(*row.jobID);
            continue;
        }
        if (row.role == ChatMessage::Role::assistant) {
            laterEnd = true;
            continue;
        }
        if (row.role != ChatMessage::Role::jobProgress)
            continue;
        // A row that names its job ended when that job's card followed; one from before
        // rows named their jobs, when any result came after it.
        const bool ended = row.jobID ? endedJobs.contains(*row.jobID) : laterEnd;
        if (ended)
            continue;
        if (std::optional<QString> interrupted = interruptedProgressText(row.text)) {
            row.text = *interrupted;
            ++marked;
        }
    }
    return marked;
}

QList<ChatMessage> restore(const QList<StoredChatMessage>& stored)
{
    QList<ChatMessage> messages;
    messages.reserve(stored.size());
    for (const StoredChatMessage& s : stored) {
        ChatMessage m;
        m.id = QUuid::createUuid();
        m.role = roleFrom(s.role);
        m.text = s.text;
        if (m.role == ChatMessage::Role::jobProgress || m.role == ChatMessage::Role::jobComplete)
            m.jobID = s.jobID;
        m.date = Clock::shared().now();
        for (const QString& path : s.attachmentPaths) {
            const QFileInfo info(path);
            if (!info.exists())
                continue;
            m.attachments.append(ChatAttachment{QUuid::createUuid(),
                                                QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath())),
                                                info.isDir()});
        }
        m.canvasPath = s.canvasPath;
        if (s.canvasPath)
            m.canvasContent = readUtf8(*s.canvasPath);
        m.mediaPath = s.mediaPath;
        m.appWritten = s.appWritten.value_or(false);
        m.failure = failureOf(s, m.role);
        if (s.role == QLatin1String("planChoice")) {
            m.planChoice = s.planChoice;
            m.planChoiceResolved = s.planChoiceResolved.value_or(false);
            m.planChoiceSelectionLabel = s.planChoiceSelectionLabel;
        }
        if (s.role == QLatin1String("workTrace")) {
            const auto kind = s.workItemKind ? agentWorkItemKindFromRaw(*s.workItemKind) : std::nullopt;
            if (kind && s.workItemLabel) {
                m.workItem = AgentWorkItem{QUuid::createUuid(), *kind, *s.workItemLabel, s.workItemPath,
                                           s.workItemDetail.value_or(QString()), Clock::shared().now()};
            }
        }
        messages.append(m);
    }
    return messages;
}

QString title(const QList<ChatMessage>& messages, const QString& fallback)
{
    QStringList userTexts;
    for (const ChatMessage& message : messages) {
        if (message.role == ChatMessage::Role::user)
            userTexts.append(message.text);
    }
    return titleFromUserTexts(userTexts, fallback);
}

QString title(const QList<StoredChatMessage>& messages, const QString& fallback)
{
    QStringList userTexts;
    for (const StoredChatMessage& message : messages) {
        if (message.role == QLatin1String("user"))
            userTexts.append(message.text);
    }
    return titleFromUserTexts(userTexts, fallback);
}

} // namespace ChatSessionCodec
