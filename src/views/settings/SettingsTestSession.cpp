/*
 * Runs the self-tests in a coroutine and publishes their rows as they arrive. start raises the
 * flags and launches run, whose sink passes each finished row to takeRow; at the end run stores
 * the complete list and lowers the testing flag.
 */
#include "views/settings/SettingsTestSession.h"

#include "services/routing/ModelRegistry.h"

#include <QPointer>

SettingsTestSession::SettingsTestSession(ModelRegistry& registry, QObject* parent)
    : QObject(parent)
    , m_registry(registry)
{
}

bool SettingsTestSession::start()
{
    if (m_testing)
        return false;
    m_testing = true;
    m_replaceOnNextRow = true;
    Q_EMIT testingChanged();
    (void)run();
    return true;
}

QCoro::Task<> SettingsTestSession::run()
{
    // The guarded pointer turns null when the session is destroyed, so neither a late row nor the
    // code after co_await touches a dead object.
    QPointer<SettingsTestSession> self(this);
    auto sink = [self](const SettingsTestRunner::Result& row) {
        if (self)
            self->takeRow(row);
    };
    const QList<SettingsTestRunner::Result> rows = co_await SettingsTestRunner::runAll(m_registry, std::move(sink));
    // The window may have closed meanwhile; the run's log lines stand on their own.
    if (!self)
        co_return;
    // The returned list replaces the rows gathered so far, which also drops the previous run's
    // rows if no row was delivered on the way.
    self->m_results = rows;
    self->m_testing = false;
    Q_EMIT self->resultsChanged();
    Q_EMIT self->testingChanged();
}

void SettingsTestSession::takeRow(const SettingsTestRunner::Result& row)
{
    if (m_replaceOnNextRow) {
        m_results.clear();
        m_replaceOnNextRow = false;
    }
    m_results.append(row);
    Q_EMIT resultsChanged();
}
