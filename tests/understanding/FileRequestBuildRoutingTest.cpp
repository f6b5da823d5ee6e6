#include "LocalPlannerFixture.h"
#include "services/understanding/LocalIntentRouter.h"

namespace {

class FileRequestBuildRoutingTest : public LocalPlannerFixture {};

// A request that names the text or code files it wants asks for those files: it is no
// new program to research and scaffold as a project of its own, whatever its words name
// ("todo", "server", "project"). A request for a program still is one.
TEST_F(FileRequestBuildRoutingTest, NamedFilesAreNoNewProgramAndProgramsStayOne)
{
    const struct {
        const char* request;
        bool newProgram;
    } rows[] = {
        {"Use your tools to create notes.md and todo.md in HelloNotes, one line each", false},
        {"create todo.md with the tasks for the server", false},
        {"create README.md for the project", false},
        {"make a notes.txt with my music list", false},
        // Near misses that still ask for a program to research first (a simple or a
        // template app takes a route of its own either way).
        {"create a todo list program", true},
        {"make a chat server", true},
        {"create a new project for a music player", true},
        {"build a guitar tuner app with a readme.md", true},
        {"create a metronome program", true},
        {"build a website for my band", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.request);
        EXPECT_EQ(LocalIntentRouter::prefersResearchFirstAIBuild(QString::fromUtf8(row.request).toLower()),
                  row.newProgram);
    }
}

} // namespace
