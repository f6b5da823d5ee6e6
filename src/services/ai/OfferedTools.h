#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The function map of a tool definition: its "function" map, or the definition itself
// when it is that map already.
QJsonObject toolFunction(const QJsonValue& definition);

// The tools offered in one turn, as the model client reads the calls of its reply: a
// call written in the text counts only when it names one of them (by its name or by a
// name the tool also answers to), so that an answer that merely is JSON with a "name"
// stays an answer.
class OfferedTools {
public:
    // Definitions in the function-tool form, or the inner function maps; none offered
    // means every name counts (the caller offered no catalogue to judge by).
    explicit OfferedTools(const std::optional<QJsonArray>& tools);

    bool accepts(const QString& name) const;
    // The parameter schema of the tool `name` calls, or an empty object.
    QJsonObject parametersOf(const QString& name) const;

private:
    // The offered name a call under `name` reaches, or none.
    std::optional<QString> offeredName(const QString& name) const;

    bool m_any = false;
    QHash<QString, QJsonObject> m_parameters; // offered name → its parameter schema
};
