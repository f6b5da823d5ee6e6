/*
 * Adapts the Xcode tools' log parser and signing repair to the interface the archive service
 * calls, and registers the adapter in the service registry.
 */
#include "services/xcode/XcodeArchiveToolsProvider.h"

#include "platform/ServiceRegistry.h"
#include "services/xcode/XcodeTools.h"
#include "services/distribution/XcodeArchiveTools.h"

namespace XcodeTools {

namespace {

class XcodeArchiveToolsProvider final : public XcodeArchiveTools {
public:
    ArchiveLog parseBuildLog(const QString& log) override
    {
        // The namespace has to be spelled out: the bare name would find this method itself and not
        // the free function.
        const ParsedBuildLog parsed = XcodeTools::parseBuildLog(log);
        return {parsed.summary(), parsed.hasSigningIssue};
    }

    QString fixSigning(const QString& projectFolder, const QString& teamID, const CancelToken* cancel) override
    {
        // Only the text goes back, so the caller has to tell success from failure by its wording.
        return XcodeTools::fixSigning(projectFolder, teamID, std::nullopt, cancel).text;
    }
};

} // namespace

std::shared_ptr<XcodeArchiveTools> makeXcodeArchiveTools()
{
    return std::make_shared<XcodeArchiveToolsProvider>();
}

void installXcodeArchiveTools()
{
    ServiceRegistry::set<XcodeArchiveTools>(makeXcodeArchiveTools());
}

} // namespace XcodeTools
