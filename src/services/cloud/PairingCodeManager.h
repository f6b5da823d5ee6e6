#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The six-digit code that pairs the phone app with this desktop: a new one at start and
// every 600 s, each registered with every API base together with the machine
// identifier. The outcome of each registration is one line for the pairing card.
// Main thread only.
class PairingCodeManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(QDateTime expiresAt READ expiresAt NOTIFY codeChanged)
    Q_PROPERTY(QString lastRegisterMessage READ lastRegisterMessage NOTIFY lastRegisterMessageChanged)

public:
    static constexpr int kTtlSeconds = 600;

    static PairingCodeManager& shared();
    explicit PairingCodeManager(QObject* parent = nullptr);

    QString code() const { return m_code; }
    QDateTime expiresAt() const { return m_expiresAt; }
    QString lastRegisterMessage() const { return m_lastRegisterMessage; }

    // A code now and a new one every 600 s; nothing while the rotation runs.
    void start();
    bool isRotating() const { return m_rotateTask != nullptr; }
    // Ends the rotation (the shutdown); a later start() begins it again.
    void stop();
    // A new code now, its registration started and not waited for.
    void regenerate();
    // Registers the current code with every API base and records the outcome. Never fails.
    QCoro::Task<void> registerWithServer();

    // "%06d" of a value below 1,000,000.
    static QString formatCode(quint32 value);
    // A value from 0 to 999,999, uniform over the 32-bit values that `next` gives (the
    // system's secure source in the application).
    static quint32 drawCodeValue(const std::function<quint32()>& next);

    // What one base answered: nothing reached it, or its status and body.
    struct BaseAnswer {
        QString base;
        bool reached = false;
        int status = 0;
        QByteArray body;
    };
    // The outcome of one registration over the answers in base order: the message, the
    // number of bases that took the code, and the reply chosen for the tunnel (the first
    // one that took it, replaced by a later one from the vendor cloud's host, an empty
    // first one by any later one). `previousMessage` is what the card showed before.
    struct Outcome {
        QString message;
        int successCount = 0;
        QJsonObject chosenReply;
        QString chosenBase;
    };
    static Outcome evaluate(const QList<BaseAnswer>& answers, const QString& previousMessage, const QString& code,
                            const QString& cloudHost);

Q_SIGNALS:
    void codeChanged();
    void lastRegisterMessageChanged();

private:
    void makeCode();
    void setLastRegisterMessage(const QString& message);

    QString m_code;
    QDateTime m_expiresAt;
    QString m_lastRegisterMessage;
    std::shared_ptr<void> m_rotateTask;
};
