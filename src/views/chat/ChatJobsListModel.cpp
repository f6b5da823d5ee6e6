/*
 * Turns the engine's jobs into what each row displays: which jobs appear, the dot's colour, the
 * second line with its colour, and a shortened result. The functions work from their arguments and
 * keep no state, so they need no order of calls. The job's status drives all of them but the row
 * limit.
 */
#include "views/chat/ChatJobsListModel.h"

#include "platform/Text.h"
#include "theme/StudioTheme.h"

#include <QCoreApplication>

namespace ChatJobsListModel {

QList<AgentJob> visibleJobs(const QList<AgentJob>& jobs)
{
    // A shorter list comes back whole, since mid() clamps: 5 jobs give 5 rows, 20 give the first
    // 12, none gives none.
    return jobs.mid(0, kMaxRows);
}

QColor dotColor(JobStatus status)
{
    switch (status) {
    case JobStatus::queued:
        return StudioTheme::systemYellow();
    case JobStatus::running:
        return StudioTheme::systemGreen();
    case JobStatus::done:
        return StudioTheme::systemBlue();
    case JobStatus::failed:
        return StudioTheme::systemRed();
    case JobStatus::cancelled:
        // Leaves the switch for the gray below, which also catches a value outside the
        // enumerators.
        break;
    }
    return QColor(142, 142, 147); // the platform's gray
}

QString secondLine(const AgentJob& job)
{
    const char* const context = "ChatJobsList";
    switch (job.status) {
    case JobStatus::running: {
        const QString tool =
            job.currentTool.isEmpty() ? QCoreApplication::translate(context, "thinking") : job.currentTool;
        // Both numbers and the tool go in with one arg() call, so a "%1" inside a tool's name
        // stays literal; chained calls would replace it.
        return QCoreApplication::translate(context, "step %1/%2 · %3")
            .arg(QString::number(job.step), QString::number(job.maxSteps), tool);
    }
    case JobStatus::queued:
        return QCoreApplication::translate(context, "queued");
    case JobStatus::done:
        return QCoreApplication::translate(context, "done");
    case JobStatus::failed:
        return QCoreApplication::translate(context, "failed");
    case JobStatus::cancelled:
        break;
    }
    return QCoreApplication::translate(context, "cancelled");
}

QColor secondLineColor(JobStatus status)
{
    return status == JobStatus::running ? StudioTheme::systemGreen() : StudioTheme::muted();
}

std::optional<QString> resultLine(const AgentJob& job)
{
    if (job.status != JobStatus::done && job.status != JobStatus::failed)
        return std::nullopt;
    if (!job.result || job.result->isEmpty())
        return std::nullopt;
    return Text::prefix(*job.result, kResultCharacters);
}

} // namespace ChatJobsListModel
