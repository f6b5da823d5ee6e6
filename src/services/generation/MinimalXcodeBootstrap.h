#pragma once

#include "services/generation/ProjectFileSet.h"

// The placeholder shell every new Apple project starts from when no rich template fits:
// an xcodegen project whose one window says the app is being written. Later checks
// recognise it as not implemented yet.
namespace MinimalXcodeBootstrap {

// project.yml, build.sh, README.md and Sources/<S>App.swift, where S is `name` with its
// first character upper-cased; an empty `display` becomes `name`.
ProjectFileSet files(const QString& name, const QString& display);

} // namespace MinimalXcodeBootstrap
