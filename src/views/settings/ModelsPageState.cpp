/*
 * Holds the page's passing results and announces each change by a signal. The start methods first
 * publish a waiting state, then launch a coroutine that stores the result and signals again.
 */
#include "views/settings/ModelsPageState.h"

#include "services/routing/ModelRegistry.h"
#include "views/settings/ModelWorkbench.h"

ModelsPageState::ModelsPageState(QObject* parent)
    : QObject(parent)
{
}

void ModelsPageState::startKeyTest(const FrontierKeyTest::Request& request)
{
    m_frontierTest = QStringLiteral("Testing…");
    Q_EMIT frontierTestChanged();
    (void)keyTest(request);
}

QCoro::Task<> ModelsPageState::keyTest(FrontierKeyTest::Request request)
{
    // Unwinds without touching this object when the window closed meanwhile.
    const QString line = co_await FrontierKeyTest::runTask(this, std::move(request));
    m_frontierTest = line;
    Q_EMIT frontierTestChanged();
}

void ModelsPageState::setWorkbenchPrompt(const QString& prompt)
{
    // An unchanged prompt sends no signal, which spares the card a needless refresh.
    if (prompt == m_workbenchPrompt)
        return;
    m_workbenchPrompt = prompt;
    Q_EMIT workbenchChanged();
}

void ModelsPageState::startWorkbench(ModelRegistry& registry)
{
    if (m_workbenchBusy)
        return;
    // Set before the task starts, so a second call returns early until workbench() clears it.
    m_workbenchBusy = true;
    Q_EMIT workbenchChanged();
    (void)workbench(ModelWorkbench::current(registry.activeProfile(), m_workbenchPrompt));
}

QCoro::Task<> ModelsPageState::workbench(ModelWorkbench::Request request)
{
    const QString output = co_await ModelWorkbench::runTask(this, std::move(request));
    // Output and busy flag both change before the one signal, so a receiver never sees them
    // disagree.
    m_workbenchOutput = output;
    m_workbenchBusy = false;
    Q_EMIT workbenchChanged();
}

void ModelsPageState::setAnalyticsText(const QString& text)
{
    m_analyticsText = text;
    Q_EMIT analyticsTextChanged();
}
