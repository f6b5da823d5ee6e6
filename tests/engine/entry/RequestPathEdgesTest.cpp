#include "engine/entry/RequestEntryFixture.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace {

using RequestPathEdgesTest = RequestEntryFixture;

// A request with a project folder, from the entry's checks to the queued prompt: the
// guard normalises the texts that come in (the caller's folder, the chat's lock and
// record, the install's Projects setting, the folder a check derives), while a folder
// already made travels as a value through the checks, the preparation and the dispatch.
// The chat's folder is worked out once for the request, though its checks, its
// preparation and its project block each ask for it. The figure was 37 before the folder
// was carried as a value and 25 before the chat's folder was worked out once; about 14 are
// the request's own, the rest the locked folder's repair on the pool, counted as far as it
// got; more means a value is being made again somewhere on the way.
TEST_F(RequestPathEdgesTest, APreparedRequestEntersTheGuardOnlyAtItsEdges)
{
    const quint64 before = WorkspaceBoundaryGuard::normalizationCount();
    send(QStringLiteral("tidy up the log output of the parser"), false, RequestOrigin::typed, tone);
    ASSERT_TRUE(processEventsUntil([&] { return !engine.live().queuedPrompt().isEmpty(); }));
    EXPECT_LE(WorkspaceBoundaryGuard::normalizationCount() - before, 20u);
    EXPECT_EQ(engine.live().activeChatProjectPath(), std::optional<QString>(tone));
}

} // namespace
