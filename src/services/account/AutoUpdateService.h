#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <tl/expected.hpp>

class DuziveServerStore;
class QUrl;

// Asks the vendor's update server whether a newer build is on offer, compares it with
// the running program and reports every outcome as a "duzive.autoUpdateLog"
// notification (title, detail, body) with a line in StudioLog; an outcome equal to the
// one reported just before is not reported again. Lives on the main thread; the
// manifest is fetched on the work pool.
class AutoUpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateAvailableChanged)
    Q_PROPERTY(QString lastCheckMessage READ lastCheckMessage NOTIFY lastCheckMessageChanged)

public:
    static inline const QString logNotification = QStringLiteral("duzive.autoUpdateLog");
    static inline const QString manifestUnavailableText = QStringLiteral("Manifest unavailable");
    static constexpr std::chrono::seconds kCheckWindow{45};
    static constexpr std::chrono::seconds kFirstRecheckDelay{15};
    static constexpr std::chrono::seconds kDefaultCheckInterval{21600};

    // The build on offer for this platform; the manifest keeps it under "mac", as its
    // format is fixed.
    struct PlatformEntry {
        QString version;
        qint64 buildNumber = 0;
        QString downloadUrl;
        QString checksumSha256;
        bool forceUpdate = false;
        std::optional<QString> releaseNotes;

        bool operator==(const PlatformEntry&) const = default;
    };
    struct Manifest {
        PlatformEntry mac;
    };
    // The manifest, else the decoder's description of what is wrong with it.
    static tl::expected<Manifest, QString> decodeManifest(const QByteArray& body);

    // Runs the installation of a newer build; its error text when it failed.
    using Installer = std::function<QCoro::Task<std::optional<QString>>(PlatformEntry)>;

    // Where and how the installer works; tests shorten the limits and point it at their
    // own folder and script.
    struct InstallSettings {
        QString scriptPath = updateScriptPath();
        // Each download gets a folder of its own in here, made for it with mode 0700.
        QString workParent = defaultWorkParent();
        std::chrono::milliseconds connectTimeout{std::chrono::seconds(12)};
        std::chrono::milliseconds downloadTimeout{std::chrono::seconds(30)};
        std::chrono::milliseconds scriptTimeLimit{std::chrono::seconds(600)};
        std::chrono::milliseconds quitDelay{1500};
    };
    static inline const QString imageFileName = QStringLiteral("DUZIVE-update.dmg");
    static inline const QString invalidDownloadUrlText = QStringLiteral("Invalid download URL");
    static inline const QString downloadFailedText = QStringLiteral("Download failed");
    static inline const QString missingScriptText = QStringLiteral("Missing update_duzive.sh in bundle");
    static inline const QString insecureAddressText =
        QStringLiteral("Update refused: the update server must use HTTPS");
    static inline const QString missingChecksumText =
        QStringLiteral("Update refused: the manifest gives no checksum");
    static inline const QString scriptFailedText = QStringLiteral("Install script failed");
    static QString checksumMismatchText(const QString& expected);
    // The install script that ships with the program, else the one in the source tree
    // this program was built from (whether or not it exists).
    static QString updateScriptPath();
    // "updates" in the user's cache folder: private to the user, unlike a fixed name in
    // the shared temporary folder, which another user could create first.
    static QString defaultWorkParent();
    // True for an HTTPS address and for one on this machine (loopback).
    static bool isTrustedUpdateAddress(const QUrl& url);

    static AutoUpdateService& shared();
    // Over the shared server store and the configured version and build.
    explicit AutoUpdateService(QObject* parent = nullptr);
    // Tests give the servers and the running program's version and build.
    AutoUpdateService(DuziveServerStore& servers, QString localVersion, QString localBuild,
                      QObject* parent = nullptr);

    bool updateAvailable() const { return m_updateAvailable; }
    QString lastCheckMessage() const { return m_lastCheckMessage; }

    // The launch check and the background re-checks, once per process; none in the
    // end-to-end test mode (DUZIVE_E2E_PROMPT set).
    void checkOnLaunch();
    // Re-checks 15 s from now and then every check interval, replacing earlier ones.
    void startPeriodicChecks();
    void stopPeriodicChecks();
    // One check; installs a newer build when asked and an installer is set. A check
    // started within 45 s of the one before does nothing.
    QCoro::Task<> checkForUpdate(bool installIfNewer);

    // The active server profile's base, trimmed, else the built-in vendor cloud base.
    QString apiBase() const;
    // -1, 0 or 1, number by number; pieces that are no whole number are dropped.
    static int compareSemver(const QString& a, const QString& b);
    // An optional sign and digits, nothing else, within 64 bits.
    static std::optional<qint64> wholeNumber(const QString& text);

    QString localMarketingVersion() const { return m_localVersion; }
    qint64 localBuildNumber() const { return m_localBuild; }

    std::chrono::seconds checkInterval() const { return m_checkInterval; }
    void setCheckInterval(std::chrono::seconds interval) { m_checkInterval = interval; }
    // The installer of newer builds (the menu's "Get latest DUZIVE" asks for it); the
    // service's own downloadAndInstall() unless replaced.
    void setInstaller(Installer installer) { m_installer = std::move(installer); }
    void setInstallSettings(InstallSettings settings) { m_installSettings = std::move(settings); }

    // Downloads the offered image, verifies its checksum, runs the install script and,
    // when the script ended cleanly, quits the application after the quit delay. The
    // error text when it failed before the script ran.
    QCoro::Task<std::optional<QString>> downloadAndInstall(PlatformEntry entry);

Q_SIGNALS:
    void updateAvailableChanged(bool available);
    void lastCheckMessageChanged(const QString& message);

private:
    struct Fetched {
        std::optional<Manifest> manifest;
        QString error;
    };
    static Fetched fetchManifest(const QStringList& addresses);
    QCoro::Task<> periodicCheck();
    // `succeeded` marks a check that ended well or badly; none for a plain note.
    void log(const QString& title, const QString& detail, const QString& body, std::optional<bool> succeeded = std::nullopt);
    void setUpdateAvailable(bool available);
    void setLastCheckMessage(const QString& message);

    DuziveServerStore& m_servers;
    QString m_localVersion;
    qint64 m_localBuild = 0;
    bool m_updateAvailable = false;
    QString m_lastCheckMessage;
    std::chrono::seconds m_checkInterval = kDefaultCheckInterval;
    std::shared_ptr<void> m_periodic;
    quint64 m_periodicGeneration = 0; // a replaced re-check chain does not schedule again
    bool m_didCheckOnLaunch = false;
    QString m_lastBroadcastLogKey;
    std::optional<QDateTime> m_lastCheckStartedAt;
    Installer m_installer;
    InstallSettings m_installSettings;
    std::shared_ptr<void> m_quitAfterInstall; // once scheduled, kept until it fires
};
