#pragma once

#include "models/ChatMessage.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "support/TestChatMessage.h"

#include <QDir>
#include <QUuid>

// A project folder under the install's Projects folder (inside the workspace), holding
// an Xcode project so that it counts as one the studio can open.
inline QString makeChatTestProject(const QString& name)
{
    const QString folder = PathText::join(DuziveInstallLayout::projectsRoot(), name);
    QDir().mkpath(PathText::join(folder, name + QStringLiteral(".xcodeproj")));
    return folder;
}

// A chat row with a fresh id and a fixed date.
inline ChatMessage chatTestMessage(ChatMessageRole role, const QString& text)
{
    return testChatMessage(role, text, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
}
