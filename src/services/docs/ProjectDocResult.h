#pragma once

#include <QString>

// What one run of the documentation set did: a line for the user ("Project not found", or
// "✅ Docs for <name>: <pages> MD + <pdfs> PDF"), the Markdown pages written and the PDFs
// whose generation succeeded.
struct ProjectDocResult {
    QString summary;
    int filesWritten = 0;
    int pdfsWritten = 0;

    bool operator==(const ProjectDocResult&) const = default;
};
