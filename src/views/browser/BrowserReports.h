#pragma once

#include "services/tools/ToolResult.h"

#include <QJsonValue>
#include <QString>
#include <optional>

class QJsonObject;

// The text reports that the browser tools hand to the model, built from the JSON texts
// of the page programs. No state: the page's address comes in as an argument.
namespace BrowserReports {

// A text unchanged, a number in its shortest form (whole numbers without a point), a
// missing value as the empty text.
QString plain(const QJsonValue& value);
// ["key": value, ...] with plain values.
QString mapRendering(const QJsonObject& object);

// `pageAddress`: the page's address, or the last known one when the page has none.
QString formatSnapshot(const QString& result, const QString& pageAddress);
// `viewAddress`: the page's own address or empty (the raw fallback shows it). The
// program's answer {error: words} is a failure ("Error: " + words): no such element.
ToolResult formatInspect(const QString& result, const QString& pageAddress, const QString& viewAddress);
QString formatAudit(const QString& result, const QString& viewAddress);
QString formatQuery(const QString& selector, const QString& result, const QString& pageAddress);
QString formatMetrics(const QString& result, const QString& pageAddress);

// The audit text with the repair workflow, and the navigation error when there is one.
QString withRepairWorkflow(const QString& auditText, const std::optional<QString>& navigationError);

} // namespace BrowserReports
