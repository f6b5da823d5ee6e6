#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace LocalIntentRouter {

// A tool plan decided without a model. No plan at all means "ask the model"; a plan
// without steps is a marker whose summary names a built-in action that the engine's
// local-plan runner performs itself.
struct Plan {
    struct Step {
        QString name;     // a tool name of the tool layer
        QVariantMap args; // its argument dictionary, snake-case keys; may be empty
        bool operator==(const Step&) const = default;
    };

    QList<Step> steps;
    QString summary; // one line for the user; the action key of a marker plan

    bool isMarker() const { return steps.isEmpty(); }
    // Whether some step calls the tool `name`.
    bool calls(QLatin1StringView name) const
    {
        for (const Step& step : steps) {
            if (step.name == name)
                return true;
        }
        return false;
    }
    bool operator==(const Plan&) const = default;
};

// A step calling the tool `name`.
inline Plan::Step planStep(QLatin1StringView name, QVariantMap args = {})
{
    return Plan::Step{QString(name), std::move(args)};
}

// A plan of that one call.
inline Plan singleCallPlan(QLatin1StringView name, QVariantMap args, const QString& summary)
{
    return Plan{{planStep(name, std::move(args))}, summary};
}

} // namespace LocalIntentRouter
