#include "services/cloud/ChatSyncAgentSnapshot.h"

#include "models/RecordJson.h"
#include "platform/DateCodec.h"
#include "platform/Text.h"
#include "services/cloud/SyncTextRedaction.h"
#include "services/foundation/SecretRedactor.h"

#include <QFileInfo>
#include <QJsonArray>
#include <cmath>

namespace {

// The final `count` items of a list, in order.
template <typename T>
QList<T> snapshotLast(const QList<T>& list, qsizetype count)
{
    return list.size() > count ? list.mid(list.size() - count) : list;
}

// The JSON writer has no form for NaN or infinity.
double snapshotFinite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

double snapshotTs(const QDateTime& date)
{
    return snapshotFinite(DateCodec::toReferenceSeconds(date));
}

QString snapshotLastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return QFileInfo(trimmed).fileName();
}

QJsonObject snapshotJob(const AgentJob& job)
{
    return QJsonObject{
        {QStringLiteral("id"), RecordJson::uuidText(job.id)},
        {QStringLiteral("title"), job.title},
        {QStringLiteral("prompt"), job.prompt},
        {QStringLiteral("status"), toRaw(job.status)},
        {QStringLiteral("step"), job.step},
        {QStringLiteral("maxSteps"), job.maxSteps},
        {QStringLiteral("currentTool"), job.currentTool},
        {QStringLiteral("log"), Text::suffix(SecretRedactor::redact(job.log), 4000)},
        {QStringLiteral("result"), job.result.value_or(QString())},
        {QStringLiteral("isBackground"), job.isBackground},
    };
}

QJsonObject snapshotThought(const AgentThoughtEntry& entry)
{
    QJsonObject object{{QStringLiteral("text"), entry.text},
                       {QStringLiteral("phase"), toRaw(entry.phase)},
                       {QStringLiteral("ts"), snapshotTs(entry.date)}};
    if (entry.stepIndex)
        object.insert(QStringLiteral("step_index"), *entry.stepIndex);
    if (entry.stepTotal)
        object.insert(QStringLiteral("step_total"), *entry.stepTotal);
    return object;
}

QJsonObject snapshotTrace(const AgentTraceEvent& event)
{
    QJsonObject object{{QStringLiteral("id"), RecordJson::uuidText(event.id)},
                       {QStringLiteral("kind"), toRaw(event.kind)},
                       {QStringLiteral("title"), event.title},
                       {QStringLiteral("ts"), snapshotFinite(event.ts)}};
    if (event.detail)
        object.insert(QStringLiteral("detail"), *event.detail);
    if (event.path)
        object.insert(QStringLiteral("path"), *event.path);
    if (event.phase)
        object.insert(QStringLiteral("phase"), *event.phase);
    if (event.stepIndex)
        object.insert(QStringLiteral("step_index"), *event.stepIndex);
    if (event.stepTotal)
        object.insert(QStringLiteral("step_total"), *event.stepTotal);
    if (event.linesAdded)
        object.insert(QStringLiteral("lines_added"), *event.linesAdded);
    if (event.linesRemoved)
        object.insert(QStringLiteral("lines_removed"), *event.linesRemoved);
    return object;
}

template <typename T, typename F>
QJsonArray snapshotArray(const QList<T>& items, F convert)
{
    QJsonArray array;
    for (const T& item : items)
        array.append(convert(item));
    return array;
}

} // namespace

namespace ChatSyncAgentSnapshot {

QJsonObject build(const std::optional<ChatSyncAgentState>& maybeState, const QList<UserTaskItem>& todoItems)
{
    if (!maybeState)
        return {};
    const ChatSyncAgentState& state = *maybeState;
    const QString projectPath = state.activeChatProjectPath.value_or(QString());

    QJsonArray todos;
    for (const UserTaskItem& item : todoItems) {
        todos.append(QJsonObject{{QStringLiteral("id"), RecordJson::uuidText(item.id)},
                                 {QStringLiteral("title"), item.title},
                                 {QStringLiteral("status"), toRaw(item.status)},
                                 {QStringLiteral("priority"), toRaw(item.priority)}});
    }
    QJsonArray armySlots;
    if (state.armySlots) {
        for (const ChatSyncAgentState::ArmySlot& slot : *state.armySlots) {
            armySlots.append(QJsonObject{{QStringLiteral("title"), slot.title},
                                         {QStringLiteral("specialty"), slot.specialty},
                                         {QStringLiteral("status"), slot.status}});
        }
    }
    QJsonArray manifestJobs;
    if (state.manifestJobs) {
        for (const MissionJob& job : *state.manifestJobs) {
            manifestJobs.append(QJsonObject{{QStringLiteral("id"), job.id},
                                            {QStringLiteral("title"), job.title},
                                            {QStringLiteral("phase"), job.phase},
                                            {QStringLiteral("status"), toRaw(job.status)}});
        }
    }
    const QJsonObject snapshot{
        {QStringLiteral("is_running"), state.isRunning},
        {QStringLiteral("status_line"), state.statusLine},
        {QStringLiteral("compact_status"), state.compactLiveStatus},
        {QStringLiteral("active_project_name"), projectPath.isEmpty() ? QString() : snapshotLastComponent(projectPath)},
        {QStringLiteral("active_project_path"), projectPath},
        {QStringLiteral("workflow_phase"), state.workflow.stage},
        {QStringLiteral("workflow_now"), state.workflow.now},
        {QStringLiteral("workflow_next"), state.workflow.next},
        {QStringLiteral("workflow_fraction"), snapshotFinite(state.workflow.fraction)},
        {QStringLiteral("army_slots"), armySlots},
        {QStringLiteral("manifest_jobs"), manifestJobs},
        {QStringLiteral("jobs"), snapshotArray(state.jobs, snapshotJob)},
        {QStringLiteral("thoughts"), snapshotArray(snapshotLast(state.thoughtLog, 80), snapshotThought)},
        {QStringLiteral("trace"), snapshotArray(snapshotLast(state.traceEvents, 80), snapshotTrace)},
        {QStringLiteral("todos"), todos},
        {QStringLiteral("thought_header_seconds"), state.thoughtHeaderSeconds},
        {QStringLiteral("planned_next_step"), state.plannedNextStep},
        {QStringLiteral("research_preview"), Text::prefix(SecretRedactor::redact(state.researchPreview), 2000)},
        {QStringLiteral("thinking_lines"), snapshotArray(snapshotLast(state.thinkingLines, 12),
                                                         [](const AgentThinkingLine& line) {
                                                             return QJsonObject{
                                                                 {QStringLiteral("text"), line.text},
                                                                 {QStringLiteral("kind"), toRaw(line.kind)},
                                                                 {QStringLiteral("ts"), snapshotTs(line.date)}};
                                                         })},
        {QStringLiteral("live_feed"), snapshotArray(snapshotLast(state.liveActivityFeed, 20),
                                                    [](const LiveActivityFeedEntry& entry) {
                                                        return QJsonObject{
                                                            {QStringLiteral("title"), entry.title},
                                                            {QStringLiteral("detail"), entry.detail},
                                                            {QStringLiteral("kind"), toRaw(entry.kind)},
                                                            {QStringLiteral("ts"), snapshotTs(entry.date)}};
                                                    })},
        {QStringLiteral("job_progress_phase"), state.jobProgress.phase},
        {QStringLiteral("job_progress_detail"), state.jobProgress.detail},
        {QStringLiteral("job_progress_fraction"), snapshotFinite(state.jobProgress.fraction)},
        {QStringLiteral("explored_summary"), state.exploredSummaryLine},
    };
    // The two cut texts were masked above; a masked text passes again unchanged.
    return redacted(snapshot);
}

QJsonObject redacted(const QJsonObject& snapshot)
{
    return SyncTextRedaction::redacted(snapshot);
}

} // namespace ChatSyncAgentSnapshot
