/*
 * Builds a throwaway home directory and the environment that leads a process into it. The
 * constructor makes the folders and merges the defaults file; after that enter() changes the
 * current process, or environment() prepares the same variables for a child, both from
 * homeVariables(). seedHistory() then fills the chat store of the home already entered and reads
 * it back to confirm the result.
 */
#include "BenchHome.h"

#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "support/TestChatMessage.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QSaveFile>
#include <QUuid>

namespace {

// Wraps a value with its type name, so entry("bool", false) becomes an object with type "bool" and
// value false.
QJsonObject entry(const char* type, const QJsonValue& value)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("value"), value}};
}

} // namespace

// Any early return leaves m_ok false, so ok() must be checked before the home is used.
BenchHome::BenchHome(const QString& root, int modelPort) : m_root(root)
{
    for (const char* folder : {".config/DUZIVE", ".local/share", ".local/state", ".cache"}) {
        if (!QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(folder)))
            return;
    }
    const QString base = QStringLiteral("http://127.0.0.1:") + QString::number(modelPort);
    const QJsonObject values{
        {QStringLiteral("duzive.ai.lanHost"), entry("string", QStringLiteral("127.0.0.1"))},
        {QStringLiteral("duzive.ai.lanOllamaPort"), entry("int", modelPort)},
        {QStringLiteral("duzive.ai.localOllamaPort"), entry("int", modelPort)},
        {QStringLiteral("duzive.ai.publicChatBase"), entry("string", base)},
        {QStringLiteral("duzive.ai.legacyGatewayBase"), entry("string", base + QStringLiteral("/api/v1"))},
        {QStringLiteral("duzive.mobile.lanServerBase"), entry("string", base)},
        {QStringLiteral("duzive.mobile.cloudApiBase"), entry("string", base)},
        {QStringLiteral("ws.hyperArmyEnabled"), entry("bool", false)},
        {QStringLiteral("ws.workerCount"), entry("int", 1)},
        {QStringLiteral("duzive.agentCpuCapPercent"), entry("double", 100000.0)},
    };
    // A home seeded before (the chat history) keeps the values its start wrote.
    const QString path = root + QStringLiteral("/.config/DUZIVE/defaults.json");
    // A missing or unreadable file leaves this object empty, and the defaults then hold just the
    // values above.
    QJsonObject merged;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly))
        merged = QJsonDocument::fromJson(existing.readAll()).object();
    // Inserting replaces a key that is already there, so the benchmark's settings win over those
    // of an earlier start while unrelated keys survive.
    for (auto value = values.begin(); value != values.end(); ++value)
        merged.insert(value.key(), value.value());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(merged).toJson());
    // QSaveFile puts the new file in place at commit, so a failed write leaves the previous
    // defaults whole and m_ok false.
    m_ok = file.commit();
}

namespace {

// The variables a home sets, and the session's that it clears (an empty value).
QList<QPair<QString, QString>> homeVariables(const QString& root)
{
    // An empty value means "remove the variable", not "set it to nothing"; enter() and
    // environment() both have to honour that.
    return {{QStringLiteral("HOME"), root},
            {QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config")},
            {QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share")},
            {QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/.local/state")},
            {QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache")},
            {QStringLiteral("DUZIVE_SKIP_INSTALL_GATE"), QStringLiteral("1")},
            {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")},
            {QStringLiteral("XDG_RUNTIME_DIR"), {}},
            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), {}},
            {QStringLiteral("WAYLAND_DISPLAY"), {}}};
}

} // namespace

// Changes the whole process, so it must run before QApplication is created, which picks its
// platform from these variables.
void BenchHome::enter() const
{
    // A child started by hand on a display (QT_QPA_PLATFORM=xcb) keeps it, to be watched.
    const bool watched = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    // Read before anything is changed, since the next lines set the same variable. A second call
    // in one process therefore counts as watched and leaves DISPLAY alone.
    if (!watched) {
        qunsetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    for (const auto& [name, value] : homeVariables(m_root)) {
        if (value.isEmpty())
            qunsetenv(name.toLatin1().constData());
        else
            qputenv(name.toLatin1().constData(), QFile::encodeName(value));
    }
}

QProcessEnvironment BenchHome::environment(const QString& platform, const QString& display) const
{
    // Starts from the current environment, so variables not named here, such as PATH, reach the
    // child unchanged.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : homeVariables(m_root)) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // Without a display the inherited one is removed, so the child can't reach the desktop the
    // benchmark was started from.
    if (display.isEmpty())
        environment.remove(QStringLiteral("DISPLAY"));
    else
        environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("DUZIVE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    return environment;
}

// Takes no root: the store finds its files through the process environment, so enter() has to come
// first.
bool BenchHome::seedHistory(int chats, int longChat)
{
    // A save only refreshes a session the index lists already, so the records go into
    // the index first (in one write, newest first, as the store keeps them) and the
    // message files after; the long chat is the newest and the one marked active.
    ChatSessionStore store;
    // Times start 30 days back and each short chat is a minute later than the one before.
    // Prepending therefore keeps the newest first: three chats end up as Chat 2, Chat 1, Chat 0.
    QDateTime date = QDateTime::currentDateTimeUtc().addDays(-30);
    QList<ChatSessionRecord> records;
    QList<QList<StoredChatMessage>> contents;
    for (int chat = 0; chat < chats; ++chat) {
        date = date.addSecs(60);
        records.prepend({QUuid::createUuid(), QString(), QStringLiteral("Chat %1").arg(chat), date, date});
        // Prepended in step with the record above, because the two lists are matched by position
        // when the files are written.
        contents.prepend(
            {testStoredChatMessage(QStringLiteral("user"), QStringLiteral("Question %1: what does the notes file hold?").arg(chat), date),
             testStoredChatMessage(QStringLiteral("assistant"), QStringLiteral("It lists the milk and the bread (answer %1).").arg(chat), date)});
    }
    QList<StoredChatMessage> messages;
    messages.reserve(longChat);
    const QDateTime longStart = date.addSecs(60);
    for (int i = 0; i < longChat; ++i) {
        date = date.addSecs(1);
        // Even steps are the user's and odd ones the assistant's, so a longChat of 5 ends on a
        // user message with no answer.
        const bool user = i % 2 == 0;
        messages.append(testStoredChatMessage(
            user ? QStringLiteral("user") : QStringLiteral("assistant"),
            user ? QStringLiteral("Step %1: add the next section to the notes.").arg(i)
                 : QStringLiteral("Added section %1 to notes.md with **three** items:\n- milk\n- bread\n- `eggs`\n").arg(i),
            date));
    }
    const QUuid longID = QUuid::createUuid();
    records.prepend({longID, QString(), QStringLiteral("The long chat"), longStart, date});
    contents.prepend(messages);

    store.setIndex(records);
    store.saveIndex();
    for (qsizetype i = 0; i < records.size(); ++i) {
        // A failure here stops at once, with the index and the earlier message files already
        // written; a home that returned false is only partly seeded.
        if (!ChatSessionFiles::writeMessages(records.at(i).id, contents.at(i)))
            return false;
    }
    store.markActive(longID);
    // The application reads them in a process of its own: on disk before this one ends.
    ChatSessionStore::flush();
    // Read back as the application will at its start.
    ChatSessionStore reread;
    // With chats = 3 the index must hold 4 entries. The long chat must be both the last active one
    // and the one chosen for restoring; if none is chosen, the default record's id doesn't match
    // and the result is false.
    return reread.index().size() == chats + 1 && reread.lastActiveSessionID() == longID
           && reread.bestSessionToRestore(std::nullopt).value_or(ChatSessionRecord{}).id == longID;
}
