#pragma once

#include "services/remote/RemoteToolHandlers.h"

class ToolRegistry;

// Every area's tools, declared in the one order the application declares them, so that
// the catalogue and the accepted names are the same wherever they are read. It is part of
// the application's wiring, the one place that includes every area: the application and
// the test fixtures that need the whole catalogue or real handlers declare through this
// one function. The browser's handlers, which need the web engine,
// are attached afterwards by registerBrowserToolHandlers.
//
// Catalogue ranks go in steps of ten across all areas, so that a new entry finds a place
// between two without renumbering the others.
namespace ToolDeclarations {

void declareAll(ToolRegistry& registry, ToolExecutor::DefaultSshHost defaultSshHost);

} // namespace ToolDeclarations
