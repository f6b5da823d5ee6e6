#pragma once

#include "platform/CancelToken.h"
#include "services/jobs/MissionManifest.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QObject;

// The acceptance tests of a finished mission job: each test text is read by keywords as
// a build, a test run, a site check, a health or smoke check or a shell command, run in
// the project folder, and judged by the tool's result (whether it ran, was refused, the
// build's own verdict) and, where the output is a program's, by that program's words.
// The first failing test ends the verification.
//
// The tests are written by a model, so they are outside input: they run only in a
// project folder inside the workspace, and every command they become passes the safety
// gate (a blocked command is refused, a risky one asks the user, and no answer fails
// the test), streams to the terminal and is audited, redacted, like the agent's own.
namespace JobVerifier {

struct Result {
    bool passed = false;
    // The whole report, lines joined with "\n".
    QString report;
    // The text of the first failed test; absent on success.
    std::optional<QString> failedTest;

    bool operator==(const Result&) const = default;
};

// Runs the job's tests one after another on the work pool; `cancel` stops the running
// command. `context` is the object the awaiting coroutine works on.
QCoro::Task<Result> verify(QObject* context, MissionJob job, QString projectRoot, CancelToken cancel = CancelToken());
// The same, blocking its thread (a worker).
Result verifyBlocking(const MissionJob& job, const QString& projectRoot, const CancelToken& cancel);

// The project type the build and test tools are given: "apple_app" for a folder with
// "project.yml", else "python_server" with "requirements.txt", else "html_site" with
// "index.html", else "apple_app".
QString inferProjectType(const QString& root);

} // namespace JobVerifier
