#pragma once

#include <memory>

class XcodeArchiveTools;

namespace XcodeTools {

std::shared_ptr<XcodeArchiveTools> makeXcodeArchiveTools();

// Registers the Xcode tools' log reading and signing repair for the distribution
// service's archive.
void installXcodeArchiveTools();

} // namespace XcodeTools
