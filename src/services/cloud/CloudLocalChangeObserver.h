#pragma once

#include "services/tools/LocalChangeNote.h"

// Files the agent changes inside a folder that mirrors a cloud project are pushed later:
// each change goes to CloudProjectSync::shared().
class CloudLocalChangeObserver final : public ToolExecutor::LocalChangeObserver {
public:
    void localChange(const QString& absPath, const std::optional<QString>& content, bool deleted) override;
};
