/*
 * Keeps the server list and the active id in memory, stores them in the settings and derives the
 * API bases from them. Construction loads the list, repairs it and then settles the active id,
 * each step relying on the one before. The list and the active id have separate keys, and
 * persist() writes the list alone. The base lists are rebuilt on every call from the current
 * settings and the active profile.
 */
#include "services/account/DuziveServerStore.h"

#include "platform/Text.h"
#include "platform/UrlText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>
#include <algorithm>

namespace {

bool hasId(const QList<DuziveServerProfile>& servers, const QString& id)
{
    return std::any_of(servers.begin(), servers.end(), [&](const DuziveServerProfile& p) { return p.id == id; });
}

void appendNew(QStringList& list, const QString& text)
{
    if (!text.isEmpty() && !list.contains(text))
        list.append(text);
}

} // namespace

DuziveServerStore& DuziveServerStore::shared()
{
    // Allocated once and not deleted, so the store stays valid for code that still runs during
    // static destruction at exit.
    static DuziveServerStore* instance = new DuziveServerStore();
    return *instance;
}

DuziveServerStore::DuziveServerStore(QObject* parent)
    : QObject(parent)
{
    load();
    repair();
    settleActiveId();
}

void DuziveServerStore::load()
{
    const auto stored = serversSetting.stored();
    if (!stored)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*stored, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    // Collected apart from m_servers, so a return halfway leaves that list empty and repair()
    // fills in the built-ins.
    QList<DuziveServerProfile> servers;
    for (const QJsonValue& value : document.array()) {
        const auto profile = DuziveServerProfile::fromJson(value.toObject());
        if (!value.isObject() || !profile)
            return; // one bad entry spoils the whole list
        servers.append(*profile);
    }
    m_servers = servers;
}

void DuziveServerStore::repair()
{
    // One change per start: a list missing both built-ins gets the LAN profile back only
    // at the following start.
    if (m_servers.isEmpty())
        m_servers = {DuziveServerProfile::builtInCloud(), DuziveServerProfile::builtInLan()};
    else if (!hasId(m_servers, DuziveServerProfile::cloudId))
        m_servers.prepend(DuziveServerProfile::builtInCloud());
    else if (!hasId(m_servers, DuziveServerProfile::lanId))
        m_servers.append(DuziveServerProfile::builtInLan());
    else
        return;
    persist();
}

void DuziveServerStore::settleActiveId()
{
    const auto stored = activeServerIdSetting.stored();
    if (stored && hasId(m_servers, *stored)) {
        m_activeServerId = *stored;
        return;
    }
    // Nothing stored, or an id whose profile is gone: the cloud id is a sure fallback, as repair()
    // has just made certain that its profile is in the list.
    m_activeServerId = DuziveServerProfile::cloudId;
    activeServerIdSetting.set(m_activeServerId);
}

void DuziveServerStore::setServers(const QList<DuziveServerProfile>& servers)
{
    if (servers == m_servers)
        return;
    m_servers = servers;
    Q_EMIT serversChanged();
}

DuziveServerProfile DuziveServerStore::activeServer() const
{
    for (const DuziveServerProfile& profile : m_servers) {
        if (profile.id == m_activeServerId)
            return profile;
    }
    return DuziveServerProfile::builtInCloud();
}

void DuziveServerStore::addServer(const QString& name, const QString& baseURL)
{
    const QString base = Text::trimmed(baseURL);
    if (base.isEmpty())
        return;
    // Upper case keeps a new id distinct from the built-in ids, which contain lower-case letters.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_servers.append({id, name.isEmpty() ? base : name, base});
    Q_EMIT serversChanged();
    persist();
}

void DuziveServerStore::switchServer(const QString& id)
{
    if (!hasId(m_servers, id))
        return;
    // Choosing the active server again sends changed() alone. The setting is written before either
    // signal, so a slot that reads it finds the new id.
    const bool differs = id != m_activeServerId;
    m_activeServerId = id;
    activeServerIdSetting.set(id);
    if (differs)
        Q_EMIT activeServerIdChanged(id);
    Q_EMIT changed();
}

void DuziveServerStore::removeServer(const QString& id)
{
    if (id == DuziveServerProfile::cloudId || id == DuziveServerProfile::lanId)
        return;
    // Edited as a copy, so that setServers() can compare it with the current list and signal only
    // when a profile really went.
    QList<DuziveServerProfile> kept = m_servers;
    kept.removeIf([&](const DuziveServerProfile& p) { return p.id == id; });
    setServers(kept);
    if (m_activeServerId == id)
        switchServer(DuziveServerProfile::cloudId);
    persist();
    activeServerIdSetting.set(m_activeServerId);
}

void DuziveServerStore::persist()
{
    QJsonArray array;
    for (const DuziveServerProfile& profile : m_servers)
        array.append(profile.toJson());
    serversSetting.set(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString DuziveServerStore::overrideBase() const
{
    return Text::trimmed(apiBaseOverrideSetting.value());
}

QString DuziveServerStore::activeProfileBase() const
{
    const QString base = Text::trimmed(activeServer().baseURL);
    return base.isEmpty() ? QString() : UrlText::trimSlashes(base);
}

QStringList DuziveServerStore::apiBases() const
{
    QStringList bases;
    appendNew(bases, overrideBase());
    if (const auto resolved = resolvedApiBaseSetting.stored())
        appendNew(bases, UrlText::trimSlashes(*resolved));
    appendNew(bases, DuziveServerBases::lanServerBase());
    appendNew(bases, DuziveServerBases::cloudBase());
    // Last, as it often repeats an earlier entry: with the shipped settings, no override or
    // resolved base and the built-in cloud profile active, the result is the LAN base and then the
    // cloud base, once each.
    appendNew(bases, activeProfileBase());
    return bases;
}

QStringList DuziveServerStore::userChosenBases() const
{
    // Built with the same helpers as apiBases(), so a base has the same text in both lists; the
    // account sign-in uses this one to decide which of those bases may receive the password.
    QStringList bases;
    appendNew(bases, overrideBase());
    appendNew(bases, activeProfileBase());
    return bases;
}
