#include "LocalPlannerFixture.h"
#include "models/MediaToolNames.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/LocalIntentRouterPlanner.h"
#include "services/understanding/MasterTaskIntent.h"
#include "services/understanding/PromptIntentRouter.h"

namespace {

class ImageRequestRoutingTest : public LocalPlannerFixture {};

// Each reading of a request agrees on whether it is a picture job: the predicate, the
// coarse kind the routes are picked by, the master intent whose status the task row
// shows ("Generating image…") and the local plan whose steps become the numbered plan
// lines ("1. Generating image"). A file request whose words merely hold picture letters
// ("checkbox", "numbered", "part of") or picture words in its content stays a file job;
// a request for a picture stays one.
TEST_F(ImageRequestRoutingTest, FileRequestsAreNoImageJobsAndPictureRequestsStayOne)
{
    const struct {
        const char* request;
        bool image;
    } rows[] = {
        {"create notes.md with a todo list", false},
        {"create notes.md with a todo list with checkboxes", false},
        {"make a todo list with checkboxes in todo.md", false},
        {"create todo.md with a numbered list", false},
        {"write plan.txt with the steps to remember", false},
        {"create a small file with the numbers one to ten", false},
        {"make a notebook for my recipes", false},
        {"add a todo list as part of notes.md", false},
        {"create notes.md about background jobs", false},
        {"write readme.md describing the image loader", false},
        // Near misses that still ask for a picture.
        {"make an image of a cat", true},
        {"draw me a dragon", true},
        {"create a 500kb wallpaper", true},
        {"make a 2 mb photo of the beach", true},
        {"small file of 300 kb", true},
        {"generate logo.png for the readme.md", true},
        {"make an image of a cat and describe it in notes.md", true},
    };
    for (const auto& row : rows) {
        const QString request = QString::fromUtf8(row.request);
        const QString lower = request.toLower();
        SCOPED_TRACE(row.request);
        EXPECT_EQ(LocalIntentRouter::looksLikeImageRequest(lower), row.image);
        EXPECT_EQ(PromptIntentRouter::classify(request) == PromptIntentRouter::Kind::imageCreate, row.image);
        const MasterTaskIntent intent = MasterTaskIntent::resolve(request, std::nullopt);
        EXPECT_EQ(intent.kind.tag == MasterTaskIntent::KindTag::imageCreate, row.image)
            << intent.userFacingStatus().toStdString();
        const std::optional<LocalIntentRouter::Plan> plan = LocalIntentRouter::plan(request, QString());
        EXPECT_EQ(plan && plan->calls(MediaTools::generateImage), row.image) << json(plan);
    }
}

} // namespace
