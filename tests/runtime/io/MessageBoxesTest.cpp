// The network clients' message boxes wait for the user; a collection started meanwhile on another
// thread must not wait with them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/MessageBox.h"
#include "host/Messages.h"
#include "runtime/io/WinInetHttpClient.h"
#include "runtime/io/WinSocketClient.h"
#include "runtime/vm/SafeRegion.h"
#include "tests/runtime/io/NetworkTestSupport.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra {
namespace {

using test::joinParked;

// Stands in for a user who leaves every box open until the test lets go.
class HeldBoxes {
  public:
    // The handler runs on the thread that shows the box and holds it there until letGo. It
    // captures this, so the destructor removes it again.
    HeldBoxes() {
        host::setMessageBoxHandlerForTesting([this](std::string_view, std::string_view, uint32_t) {
            std::unique_lock lock(m_lock);
            ++m_shown;
            m_changed.notify_all();
            // Waiting releases m_lock, which lets waitUntilShown and letGo take it while the box
            // is open.
            m_changed.wait(lock, [&] { return m_letGo; });
            return host::IDOK;
        });
    }
    ~HeldBoxes() {
        // Released before the handler is removed, so a test that ends early does not leave a box
        // waiting.
        letGo();
        host::setMessageBoxHandlerForTesting({});
    }
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;

    bool waitUntilShown() {
        std::unique_lock lock(m_lock);
        // The count is checked first, so a box shown before this call is still noticed. Returns
        // false after ten seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_shown > 0; });
    }
    void letGo() {
        std::lock_guard lock(m_lock);
        // Stays true from here on, so later boxes return at once.
        m_letGo = true;
        m_changed.notify_all();
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_shown = 0;
    bool m_letGo = false;
};

class MessageBoxesTest : public test::GcFixture {
  protected:
    test::ScopedNetworkSettings settings_;
};

TEST_F(MessageBoxesTest, ACollectionFinishesWhileABoxIsOpenOnAnotherThread) {
    struct Case {
        const char* what;
        void (*showABox)();
    };
    const Case cases[] = {
        {"WinSocketClient: no address",
         [] {
             WinSocketClient client;
             ASSERT_EQ(client.Create(), 1);
             EXPECT_EQ(client.Connect("", 80), 0);
         }},
        {"WinInetHttpClient: a URL it cannot read",
         [] {
             WinInetHttpClient client;
             client.setShowMessages(true);
             EXPECT_EQ(client.Connect(u"no url"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldBoxes boxes;
        std::thread caller([&] {
            // Registered with the runtime, so the collection has to take this thread into account
            // while it sits in the box.
            registerCurrentThread();
            c.showABox();
            unregisterCurrentThread();
        });
        ASSERT_TRUE(boxes.waitUntilShown());

        std::atomic<bool> collected{false};
        std::thread collector([&] {
            registerCurrentThread();
            collect();
            collected = true;
            unregisterCurrentThread();
        });
        {
            // This thread polls inside a safe region so that the collection need not wait for it
            // either; only the open box is under test.
            SafeRegion waiting;
            // The deadline turns a blocked collection into a failed check instead of a hang.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!collected && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(collected) << "the collection waited for the open box";
        // Must come before the joins: the caller cannot finish while its box is open, and a
        // collection held up by it could not finish either.
        boxes.letGo();
        joinParked(collector);
        joinParked(caller);
    }
}

} // namespace
} // namespace kelvra
