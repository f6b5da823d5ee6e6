#include "platform/Dialogs.h"

#include "platform/Text.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

namespace {

std::mutex& implMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DialogsImpl>& implSlot()
{
    static std::shared_ptr<DialogsImpl> impl;
    return impl;
}

std::function<void(const QString&)>& headlessLogSlot()
{
    static std::function<void(const QString&)> log;
    return log;
}

// Dialogs belong to the main thread. A worker hands the question over and blocks until
// the main thread has the answer; the main thread asks directly.
template <typename Result, typename Ask>
Result onMainThread(Ask ask)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return ask();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(app, [&result, &ask] { result = ask(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

} // namespace

namespace Dialogs {

void install(std::shared_ptr<DialogsImpl> impl)
{
    std::lock_guard lock(implMutex());
    implSlot() = std::move(impl);
}

std::shared_ptr<DialogsImpl> installed()
{
    std::lock_guard lock(implMutex());
    return implSlot();
}

void setHeadlessAlertLog(std::function<void(const QString& line)> log)
{
    std::lock_guard lock(implMutex());
    headlessLogSlot() = std::move(log);
}

void alert(const QString& title, const QString& message)
{
    const auto impl = installed();
    if (!impl) {
        // Headless: nobody can see an alert, so it goes to the log instead.
        const QString line = QStringLiteral("Alert: %1: %2").arg(title, message);
        std::function<void(const QString&)> log;
        {
            std::lock_guard lock(implMutex());
            log = headlessLogSlot();
        }
        if (log)
            log(line);
        else
            qWarning("%s", qPrintable(line));
        return;
    }
    onMainThread<void>([&] { impl->alert(title, message); });
}

bool question(const QString& title, const QString& message, const QString& defaultButton,
              const QString& otherButton)
{
    const auto impl = installed();
    if (!impl)
        return false;
    return onMainThread<bool>([&] { return impl->question(title, message, defaultButton, otherButton); });
}

std::optional<QString> openFolder(const QString& title, const QString& startFolder, const QString& acceptLabel)
{
    const auto impl = installed();
    if (!impl)
        return std::nullopt;
    return onMainThread<std::optional<QString>>([&] { return impl->openFolder(title, startFolder, acceptLabel); });
}

std::optional<QString> openFile(const QString& title, const QString& startFolder, const QStringList& nameFilters)
{
    const auto impl = installed();
    if (!impl)
        return std::nullopt;
    return onMainThread<std::optional<QString>>(
        [&] { return impl->openFile(title, startFolder, nameFilters); });
}

QStringList openItems(const QString& title, const QString& acceptLabel, bool allowFolders,
                      const QStringList& nameFilters)
{
    const auto impl = installed();
    if (!impl)
        return {};
    return onMainThread<QStringList>([&] { return impl->openItems(title, acceptLabel, allowFolders, nameFilters); });
}

std::optional<QString> textInput(const QString& title, const QString& message, const QString& defaultValue)
{
    const auto impl = installed();
    if (!impl)
        return std::nullopt;
    return onMainThread<std::optional<QString>>([&] { return impl->textInput(title, message, defaultValue); });
}

std::optional<QString> promptRename(const QString& current)
{
    const auto impl = installed();
    if (!impl)
        return std::nullopt;
    const QString rename = QStringLiteral("Rename");
    const std::optional<QString> typed = onMainThread<std::optional<QString>>(
        [&] { return impl->labelledTextInput(rename, current, current, rename); });
    if (!typed)
        return std::nullopt;
    const QString name = Text::trimmed(*typed);
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

} // namespace Dialogs
