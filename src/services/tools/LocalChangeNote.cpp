#include "services/tools/LocalChangeNote.h"

#include "platform/ServiceRegistry.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace ToolExecutor {

void noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted)
{
    const std::shared_ptr<LocalChangeObserver> observer = ServiceRegistry::get<LocalChangeObserver>();
    QCoreApplication* app = QCoreApplication::instance();
    if (!observer || !app)
        return;
    QMetaObject::invokeMethod(
        app, [observer, absPath, content, deleted] { observer->localChange(absPath, content, deleted); },
        Qt::QueuedConnection);
}

} // namespace ToolExecutor
