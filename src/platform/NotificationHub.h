#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// The "duzive.*" notifications between subsystems. post() may be called from any
// thread; `posted` is always emitted on the main thread.
class NotificationHub : public QObject {
    Q_OBJECT
public:
    static NotificationHub& shared();

    void post(const QString& name, const QVariantMap& userInfo = {});

Q_SIGNALS:
    void posted(const QString& name, const QVariantMap& userInfo);

private:
    NotificationHub();
};
