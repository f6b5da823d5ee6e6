#pragma once

#include "platform/Setting.h"

#include <QString>

// The folder the workspace opened last, as discovery's migration and the registry's
// prune read and change it. The workspace owns that setting and sits above this area, so
// the application registers it here in the ServiceRegistry; until then discovery leaves
// the key alone.
class LastProjectFolder {
public:
    // `setting` must outlive this object (settings are declared for the process).
    explicit LastProjectFolder(const Setting<QString>& setting)
        : m_setting(setting)
    {
    }

    const Setting<QString>& setting() const { return m_setting; }

    // The registered folder's setting, or none.
    static const Setting<QString>* registeredSetting();

private:
    const Setting<QString>& m_setting;
};
