#include "platform/NotificationHub.h"

#include <QCoreApplication>
#include <QThread>

NotificationHub::NotificationHub()
{
    // Receivers count on the main thread, whichever thread asked for the hub first.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

NotificationHub& NotificationHub::shared()
{
    static NotificationHub hub;
    return hub;
}

void NotificationHub::post(const QString& name, const QVariantMap& userInfo)
{
    if (QThread::currentThread() == thread()) {
        Q_EMIT posted(name, userInfo);
        return;
    }
    QMetaObject::invokeMethod(this, [this, name, userInfo] { Q_EMIT posted(name, userInfo); },
                              Qt::QueuedConnection);
}
