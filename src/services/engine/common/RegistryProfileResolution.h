#pragma once

#include "models/ModelProfile.h"

#include <QCoroTask>
#include <QPointer>

class ModelRegistry;

// The planners' way of asking the model registry for the profile to call: the
// registry's resolution while it lives, the profile unchanged without one.
namespace RegistryProfileResolution {

QCoro::Task<ModelProfile> resolved(QPointer<ModelRegistry> registry, ModelProfile profile);

} // namespace RegistryProfileResolution
