/*
 * Builds the plan choices for a request by putting it to a model under a time limit and cutting
 * the reply into PlanOption values. generatePlanOptions drives this and passes the reply text to
 * parsePlans, which walks it line by line and asks planHeadingNumber where each plan starts. Both
 * fall back on defaultPlans, so the caller gets two or three plans. No state is kept between
 * calls.
 */
#include "services/jobs/TaskOrchestratorPlanOptions.h"

#include "platform/Text.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUuid>
#include <chrono>

namespace {

// The numbering asked for here is what planHeadingNumber recognises, so the format and the count
// of three have to change in both places together.
const QString kPlanArchitectSystemPrompt
    = QStringLiteral("You are a senior architect. Output EXACTLY 3 numbered plans (1-3) for the user task.\n"
                     "Each plan: one-line title, then 2-4 bullet steps. Different tradeoffs (fast vs thorough vs "
                     "parallel).\n"
                     "No tool JSON. Be specific to the task.");

PlanOption planOptionOf(int index, const QString& title, const QString& body)
{
    return PlanOption{QUuid::createUuid(), index, title, body};
}

// The plan number a heading line starts, 0 for none; the lower number wins.
int planHeadingNumber(const QString& line)
{
    const QString lower = line.toLower();
    for (int n = 1; n <= 3; ++n) {
        const QString digit = QString::number(n);
        if (line.startsWith(digit + QLatin1Char('.')) || line.startsWith(digit + QLatin1Char(')'))
            || lower.startsWith(QStringLiteral("plan ") + digit))
            return n;
    }
    return 0;
}

QString trimmedOfBlanksAndTabs(const QString& line)
{
    return Text::trimmed(line, Text::CharacterSet::Whitespaces);
}

} // namespace

namespace TaskOrchestrator {

QList<PlanOption> defaultPlans(const QString& /*prompt*/)
{
    return {
        planOptionOf(1, QStringLiteral("Fast path"), QStringLiteral("• Direct tools\n• Minimal steps\n• Quick verify")),
        planOptionOf(2, QStringLiteral("Full build"),
                     QStringLiteral("• Scaffold → implement → build → test\n• Commented code\n• Auto tests")),
        planOptionOf(3, QStringLiteral("Parallel workers"),
                     QStringLiteral("• Split subtasks across workers\n• Merge results\n• Final test & deploy")),
    };
}

QList<PlanOption> parsePlans(const QString& reply)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^[0-9]+[.)]\\s*"));
    QList<PlanOption> plans;
    int index = 0;
    QString title;
    QStringList body;
    bool headingSeen = false;

    // Closes the plan collected so far. At the first heading index is still 0, so that call adds
    // nothing.
    const auto finish = [&] {
        if (index < 1 || index > 3)
            return;
        const QString text = Text::trimmed(body.join(QLatin1Char('\n')));
        QString name = title;
        // A bare "2." with steps below it is named "Plan 2"; without steps it is dropped.
        if (name.isEmpty()) {
            if (text.isEmpty())
                return;
            name = QStringLiteral("Plan ") + QString::number(index);
        }
        plans.append(planOptionOf(index, name, text));
    };

    for (const QString& line : reply.split(QLatin1Char('\n'))) {
        const QString t = trimmedOfBlanksAndTabs(line);
        if (const int n = planHeadingNumber(t)) {
            finish();
            index = n;
            title = t;
            // "2) Thorough" becomes "Thorough", while "Plan 2: Thorough" has no leading digit and
            // stays whole.
            title.remove(leadingNumber);
            body.clear();
            headingSeen = true;
        } else if (!t.isEmpty() && headingSeen) {
            body.append(t);
        }
    }
    // No heading follows the last plan to close it, so it is closed here.
    finish();

    // A single plan offers no choice, so it is discarded in favour of the fixed set.
    if (plans.size() < 2)
        return defaultPlans(reply);
    return plans.mid(0, 3);
}

// The prompt, profile and resolver are taken by value: the coroutine still needs them after a
// suspension, when the caller's own may be gone.
QCoro::Task<QList<PlanOption>> generatePlanOptions(QObject* context, QString prompt, ModelProfile profile,
                                                   PlanProfileResolver resolve)
{
    const QList<PlanOption> defaults = defaultPlans(prompt);
    // The limit covers the profile's resolution too.
    const ModelCallRace::Deadline deadline(context, std::chrono::milliseconds(kPlanOptionsTimeoutMs));
    ModelProfile asked = profile;
    if (resolve)
        asked = co_await resolve(profile);

    const AIMessages messages{
        {{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), kPlanArchitectSystemPrompt}},
        {{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}},
    };
    const std::optional<QString> reply = co_await ModelCallRace::reply(context, deadline, asked, messages);
    if (!reply)
        co_return defaults;
    const QList<PlanOption> plans = parsePlans(*reply);
    co_return plans;
}

} // namespace TaskOrchestrator
