/*
 * Holds a real listener, first on loopback and then on every address, and checks what LoopbackPort
 * says about its port and its owner while it is held and once it is closed.
 */
#include "platform/LoopbackPort.h"
#include "support/LoopbackListener.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(LoopbackPortTest, AListenerBelongsOnlyToTheProcessThatHoldsIt)
{
    for (const bool everyAddress : {false, true}) {
        SCOPED_TRACE(everyAddress ? "every address" : "loopback");
        LoopbackListener listener(0, everyAddress);
        const quint16 port = listener.port();
        ASSERT_NE(port, 0);
        EXPECT_TRUE(LoopbackPort::accepts(port));
        EXPECT_FALSE(LoopbackPort::isFree(port));
        EXPECT_TRUE(LoopbackPort::listenedBy(::getpid(), port));
        // The port answers, but not for this process's parent.
        EXPECT_FALSE(LoopbackPort::listenedBy(::getppid(), port));
        EXPECT_FALSE(LoopbackPort::listenedBy(0, port));

        listener.close();
        // The process still runs, so only the closed listener can turn this answer to false.
        EXPECT_FALSE(LoopbackPort::listenedBy(::getpid(), port));
    }
}

} // namespace
