#pragma once

#include <QString>

// The answer to every request to publish media on a social network: nothing is ever
// uploaded; the file, when there is one, is shown in the file manager.
namespace SocialPublisher {

// Any thread: the file manager is asked from the main thread.
QString blockedLocalOnlyMessage(const QString& videoPath);

} // namespace SocialPublisher
