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
    QPointer<SettingsConnectionTest> self(this);
    ++m_running;
    Q_EMIT runningChanged();
    const QString line = co_await registry.testConnection(registry.activeProfile());
    StudioLog::info(QStringLiteral("Network diag: ") + line);
    if (!self)
        co_return;
    --self->m_running;
    self->setText(line);
    Q_EMIT self->runningChanged();
}
