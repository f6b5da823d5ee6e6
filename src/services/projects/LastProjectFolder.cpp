#include "services/projects/LastProjectFolder.h"

#include "platform/ServiceRegistry.h"

const Setting<QString>* LastProjectFolder::registeredSetting()
{
    // The registry holds the folder for the process; the setting it names lives as long.
    const std::shared_ptr<LastProjectFolder> folder = ServiceRegistry::get<LastProjectFolder>();
    return folder ? &folder->setting() : nullptr;
}
