#pragma once

#include "services/understanding/RequestFacts.h"

// The facts request understanding reads, taken from the areas that keep them: the remote
// and local model stores, the model endpoints, the registered SSH login's host profiles,
// the developer tools' path opener and the media area's render planner.
class AreaRequestFacts final : public RequestFacts {
public:
    bool remoteModelActive() const override;
    bool localDirectBuild() const override;
    QString lanHostAddress() const override;
    QString publicChatHost() const override;
    SshHostDefaults sshHostDefaults(const QString& host) const override;
    std::optional<OpenTarget> openTarget(const QString& request, const QString& projectRoot) const override;
    PictureRender pictureRender(const QString& request, const QString& description, const QString& lower) const override;
};
