#pragma once

#include "platform/Setting.h"
#include "services/account/DuziveServerProfile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The user's servers of the vendor cloud, the active one, and the one ordered list of API
// bases that every cloud client tries, first to last. Lives on the main thread; each
// call reads the user defaults afresh.
class DuziveServerStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<DuziveServerProfile> servers READ servers WRITE setServers NOTIFY serversChanged)
    Q_PROPERTY(QString activeServerId READ activeServerId NOTIFY activeServerIdChanged)

public:
    // The profiles as the compact JSON array, in list order.
    static inline const Setting<QByteArray> serversSetting{"duzive.mobile.servers", QByteArray()};
    static inline const Setting<QString> activeServerIdSetting{"duzive.mobile.activeServerId", QString()};
    // Read only: nothing here writes these two.
    static inline const Setting<QString> resolvedApiBaseSetting{"duzive.mobile.resolvedApiBase", QString()};
    static inline const Setting<QString> apiBaseOverrideSetting{"duzive.mobile.apiBaseOverride", QString()};

    static DuziveServerStore& shared();
    // Loads the stored list and repairs it (at most one change per start), then settles
    // the active id. The application uses shared(); tests may make their own.
    explicit DuziveServerStore(QObject* parent = nullptr);

    const QList<DuziveServerProfile>& servers() const { return m_servers; }
    // Direct edits (the settings' server list); call persist() afterwards.
    void setServers(const QList<DuziveServerProfile>& servers);
    QString activeServerId() const { return m_activeServerId; }
    // The first profile with the active id; a fresh built-in cloud profile when none has it.
    DuziveServerProfile activeServer() const;

    // A blank base (after trimming) is ignored; an empty name becomes the trimmed base.
    void addServer(const QString& name, const QString& baseURL);
    // Ignored for an id that no profile has.
    void switchServer(const QString& id);
    // Removes every profile with the id, the built-in two excepted; removing the active
    // one makes the vendor cloud active. Persists both keys.
    void removeServer(const QString& id);
    void persist();

    // The override, the resolved base, the LAN server, the vendor cloud, the active
    // profile; empty and repeated texts dropped (exact comparison), the first kept.
    QStringList apiBases() const;
    // The entries of apiBases() that the user chose: the override and the active profile.
    QStringList userChosenBases() const;

Q_SIGNALS:
    void serversChanged();
    void activeServerIdChanged(const QString& id);
    // Sent once more after a switch, for observers of the store as a whole.
    void changed();

private:
    void load();
    void repair();
    void settleActiveId();
    QString overrideBase() const;
    QString activeProfileBase() const;

    QList<DuziveServerProfile> m_servers;
    QString m_activeServerId = DuziveServerProfile::cloudId;
};
