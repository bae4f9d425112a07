/*
 * Checks that one data folder admits one running program, and that a refused start can ask the
 * running one to come forward. InstanceLock::tryAcquire gives nothing when another holder exists;
 * askRunningInstanceToComeForward then sends a request, which the holder collects with
 * pollFrontRequests. The folder follows the environment at the time of each call, so every test
 * sets KELVRA_HOME before it takes a lock or asks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "host/Clock.h"
#include "host/Instance.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

// Polls until a request arrives or half a second has gone.
int32_t waitForRequests(InstanceLock& lock) {
    // Returns the first count that is not zero, which may be lower than the number of requests
    // sent, or 0 when the time is up.
    uint32_t start = tickCount();
    int32_t requests = 0;
    while (requests == 0 && uint32_t(tickCount() - start) < 500) {
        requests = lock.pollFrontRequests();
        if (requests == 0) sleepMs(5);
    }
    return requests;
}

TEST(InstanceTest, TheFolderFollowsKelvraHomeThenTheXdgDataHomeThenHome) {
    ScopedEnv kelvraHome("KELVRA_HOME", "/srv/kelvra/");
    ScopedEnv dataHome("XDG_DATA_HOME", "/data");
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(instanceFolder(), "/srv/kelvra/quellmar/kelvra");
    // The guards stack up in one scope, each taking away the source used before it. An empty
    // XDG_DATA_HOME counts as unset.
    ScopedEnv noKelvraHome("KELVRA_HOME", nullptr);
    EXPECT_EQ(instanceFolder(), "/data/quellmar/kelvra");
    ScopedEnv noDataHome("XDG_DATA_HOME", "");
    EXPECT_EQ(instanceFolder(), "/home/player/.local/share/quellmar/kelvra");
}

TEST(InstanceTest, ASecondStartIsRefusedAndCanCallTheFirstForward) {
    ScratchFolder scratch;
    ScopedEnv home("KELVRA_HOME", scratch.path().c_str());
    auto first = InstanceLock::tryAcquire();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->held());
    EXPECT_EQ(first->pollFrontRequests(), 0);

    // A second start in another process, as it really happens.
    pid_t second = fork();
    // The child leaves through _exit, so it runs neither the test framework's ending nor the
    // destructor of its inherited copy of the first lock. Its exit code carries both results back.
    if (second == 0) {
        bool refused = InstanceLock::tryAcquire() == nullptr;
        bool asked = askRunningInstanceToComeForward(1000);
        _exit(refused && asked ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(waitForRequests(*first), 1);
    // Polling uses requests up: the one just counted is not reported again.
    EXPECT_EQ(first->pollFrontRequests(), 0);

    // In this process too: the lock belongs to its open file, not to the process.
    EXPECT_EQ(InstanceLock::tryAcquire(), nullptr);
    EXPECT_TRUE(askRunningInstanceToComeForward());
    EXPECT_TRUE(askRunningInstanceToComeForward());
    // The first poll may see one request or both, so the rest is added to it; the sum must be 2
    // either way.
    EXPECT_EQ(waitForRequests(*first) + first->pollFrontRequests(), 2);

    // Once the first has gone, the next start is first; nobody answers the old socket.
    first.reset();
    EXPECT_FALSE(askRunningInstanceToComeForward(50));
    auto next = InstanceLock::tryAcquire();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->held());
}

TEST(InstanceTest, RunsWithDifferentHomesDoNotSeeEachOther) {
    ScratchFolder one, two;
    std::unique_ptr<InstanceLock> first, second;
    {
        // The variable is needed only while the lock is taken; the lock stays held after the guard
        // has gone.
        ScopedEnv home("KELVRA_HOME", one.path().c_str());
        first = InstanceLock::tryAcquire();
    }
    {
        ScopedEnv home("KELVRA_HOME", two.path().c_str());
        second = InstanceLock::tryAcquire();
        ASSERT_NE(second, nullptr);
        // Asked while the second home is set, so only the second lock may see the request.
        EXPECT_TRUE(askRunningInstanceToComeForward());
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(waitForRequests(*second), 1);
    EXPECT_EQ(first->pollFrontRequests(), 0);
}

TEST(InstanceTest, AStaleSocketIsReplacedAndABrokenFolderDoesNotStopTheProgram) {
    ScratchFolder scratch;
    {
        ScopedEnv home("KELVRA_HOME", scratch.path().c_str());
        std::filesystem::create_directories(instanceFolder());
        // A plain file in the socket's place must not keep the new holder from listening there.
        fclose(fopen((instanceFolder() + "/kelvra.sock").c_str(), "w")); // left by a run that died
        auto lock = InstanceLock::tryAcquire();
        ASSERT_NE(lock, nullptr);
        EXPECT_TRUE(askRunningInstanceToComeForward());
        EXPECT_EQ(waitForRequests(*lock), 1);
    }
    std::string blocker = scratch / "file";
    fclose(fopen(blocker.c_str(), "w"));
    // With a regular file as the home, no folder can be made below it.
    ScopedEnv home("KELVRA_HOME", blocker.c_str());
    ::testing::internal::CaptureStdout();
    auto lock = InstanceLock::tryAcquire();
    std::string log = ::testing::internal::GetCapturedStdout();
    // A lock object that is not held means that locking was impossible and the program runs
    // anyway; no object at all would mean that another instance is running.
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->held());
    EXPECT_EQ(lock->pollFrontRequests(), 0);
    EXPECT_NE(log.find("single-instance"), std::string::npos);
}

} // namespace
} // namespace kelvra::host
