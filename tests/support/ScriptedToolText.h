#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

// The result of a scripted tool that a test gives as text only: a failure when the text
// begins "Error", the form the tools' own failures take, else a success without effects.
// A test that needs another verdict, a refusal or effects scripts the whole ToolResult.
inline ToolResult scriptedTextResult(QString text)
{
    const bool failed = text.startsWith(QLatin1String("Error"));
    return ToolResult{!failed, std::move(text), {}};
}
