/*
 * Runs connection tests as coroutines and publishes their state through two signals. Both public
 * runs share run() and differ only in the log prefix.
 */
#include "views/settings/SettingsConnectionTest.h"

#include "services/foundation/StudioLog.h"
#include "services/routing/ModelRegistry.h"

#include <QPointer>

SettingsConnectionTest::SettingsConnectionTest(QObject* parent)
    : QObject(parent)
{
}

void SettingsConnectionTest::setText(const QString& text)
{
    m_text = text;
    Q_EMIT textChanged();
}

QCoro::Task<> SettingsConnectionTest::runDiagnostic(ModelRegistry& registry)
{
    return run(registry, QStringLiteral("Network diag: "));
}

QCoro::Task<> SettingsConnectionTest::runModelTest(ModelRegistry& registry)
{
    return run(registry, QStringLiteral("Model test: "));
}

// The prefix is taken by value so that the coroutine owns it across the wait; a reference could
// outlive its string.
QCoro::Task<> SettingsConnectionTest::run(ModelRegistry& registry, QString logPrefix)
{
    // The object may be destroyed during the wait, so after it members are reached only through
    // this guarded pointer.
    QPointer<SettingsConnectionTest> self(this);
    ++m_running;
    Q_EMIT runningChanged();
    const QString line = co_await registry.testConnection(registry.activeProfile());
    StudioLog::info(logPrefix + line);
    if (!self)
        co_return;
    // Counted down before either signal, so a listener that reads both values on textChanged
    // already sees the finished state.
    --self->m_running;
    self->setText(line);
    Q_EMIT self->runningChanged();
}
