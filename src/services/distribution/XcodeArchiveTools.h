#pragma once

#include <QString>

class CancelToken;

// What the archive needs of the Xcode tools, which sit above this area: they register
// their implementation in the ServiceRegistry when the developer tools are declared.
class XcodeArchiveTools {
public:
    // An xcodebuild log as the archive reports it.
    struct ArchiveLog {
        QString summary;              // the errors and warnings worth showing
        bool hasSigningIssue = false; // the log shows a signing or provisioning problem
    };

    virtual ~XcodeArchiveTools() = default;

    virtual ArchiveLog parseBuildLog(const QString& log) = 0;
    // Writes the team and automatic signing into the project; the tools' report text.
    // Blocking.
    virtual QString fixSigning(const QString& projectFolder, const QString& teamID, const CancelToken* cancel) = 0;
};
