#include "services/tools/LocalChangeNote.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>

namespace ToolExecutor {

namespace {

struct LocalChangeHook {
    std::mutex mutex;
    LocalChangeObserver observer;
};

LocalChangeHook& localChangeHook()
{
    static LocalChangeHook instance;
    return instance;
}

} // namespace

void setLocalChangeObserver(LocalChangeObserver observer)
{
    LocalChangeHook& hook = localChangeHook();
    const std::lock_guard lock(hook.mutex);
    hook.observer = std::move(observer);
}

void noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted)
{
    LocalChangeObserver observer;
    {
        LocalChangeHook& hook = localChangeHook();
        const std::lock_guard lock(hook.mutex);
        observer = hook.observer;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!observer || !app)
        return;
    QMetaObject::invokeMethod(
        app, [observer, absPath, content, deleted] { observer(absPath, content, deleted); }, Qt::QueuedConnection);
}

} // namespace ToolExecutor
