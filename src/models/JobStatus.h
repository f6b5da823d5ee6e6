#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// Where an agent job stands. Its JSON form is the raw text.
enum class JobStatus { queued, running, done, failed, cancelled };

QString toRaw(JobStatus status); // the case name
// Exact, case-sensitive match; any other text gives nothing.
std::optional<JobStatus> jobStatusFromRaw(const QString& raw);
// A JSON string holding one of the five raw texts; anything else gives nothing.
std::optional<JobStatus> jobStatusFromJson(const QJsonValue& json);
