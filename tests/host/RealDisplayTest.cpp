#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host/BackBuffer.h"
#include "host/Clock.h"
#include "host/Screen.h"
#include "host/Window.h"
#include "tests/host/HostTestSupport.h"

namespace kelvra::host {
namespace {

using testing::ScopedEnv;

// A private X server for one test: it picks a free display itself and tells us which.
class VirtualX {
  public:
    VirtualX() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x700x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return;
        }
        pollfd wait{fds[0], POLLIN, 0};
        char number[16] = {};
        if (poll(&wait, 1, 5000) == 1 && read(fds[0], number, sizeof number - 1) > 0)
            m_display = ":" + std::to_string(std::atoi(number));
        close(fds[0]);
    }
    ~VirtualX() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualX(const VirtualX&) = delete;
    VirtualX& operator=(const VirtualX&) = delete;

    const std::string& display() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

bool xvfbInstalled() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        if (access((folders.substr(start, end - start) + "/Xvfb").c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Whether a plain client, with no authorisation, is let in by the X server of `display`: some
// sandboxes start the server but keep its clients out, and then no window can exist at all.
// Tries the abstract socket first and then the file, as the X client library does.
bool xServerAcceptsClients(const std::string& display) {
    const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
    for (bool abstractName : {true, false}) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        size_t offset = abstractName ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
        bool accepted = false;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            // Connection set-up, little-endian, protocol 11.0, no authorisation.
            const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            unsigned char answer = 0;
            pollfd wait{fd, POLLIN, 0};
            accepted = write(fd, setup, sizeof setup) == sizeof setup && poll(&wait, 1, 3000) == 1 &&
                       read(fd, &answer, 1) == 1 && answer == 1;
        }
        close(fd);
        if (accepted) return true;
    }
    return false;
}

TEST(RealDisplayTest, AFramePresentedOffTheGuiThreadAppearsInARealWindow) {
    if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    VirtualX server;
    if (server.display().empty()) GTEST_SKIP() << "Xvfb did not start";
    // A loaded machine can be slow to take a fresh server's first client.
    bool reachable = xServerAcceptsClients(server.display());
    for (int attempt = 0; !reachable && attempt < 25; ++attempt) {
        sleepMs(200);
        reachable = xServerAcceptsClients(server.display());
    }
    if (!reachable)
        GTEST_SKIP() << "the private X server " << server.display() << " lets no client in here";
    ScopedEnv display("DISPLAY", server.display().c_str());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    setLogicalScreenSize(480, 640);
    setScreenSizeForTesting(0, 0);

    // As the device screen stands, and turned back (the desktop is 640 x 700: each fits once).
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "unturned");
        WindowOptions options;
        options.title = "Quellmar - Kelvra";
        options.turned = turned;
        // A heavily loaded machine can answer the first connections of a fresh server late (seconds).
        auto window = Window::create(options);
        for (int attempt = 0; !window && attempt < 50; ++attempt) {
            sleepMs(200);
            window = Window::create(options);
        }
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isActive());
        auto buffer = BackBuffer::create(480, 640);
        for (int i = 0; i < 480 * 640; ++i)
            buffer->pixels()[i] = static_cast<uint16_t>(i / 480 * 97 + i % 480);
        std::thread([&] { window->presentBackBuffer(*buffer, StretchMode::Fast); }).join();

        uint32_t start = tickCount();
        Message message;
        while (window->shownFrameCount() == 0 && uint32_t(tickCount() - start) < 3000) {
            while (window->peekMessage(message))
                window->dispatchMessage(message);
            sleepMs(10);
        }
        ASSERT_EQ(window->shownFrameCount(), 1u);
        const Frame onScreen = window->readWindowSurface();
        const Frame device = window->lastPresentedFrame();
        ASSERT_EQ(onScreen.width, turned ? 640 : 480);
        ASSERT_EQ(onScreen.height, turned ? 480 : 640);
        for (int32_t y = 0; y < onScreen.height; ++y)
            for (int32_t x = 0; x < onScreen.width; ++x)
                ASSERT_EQ(onScreen.at(x, y), turned ? device.at(479 - y, x) : device.at(x, y))
                    << x << "," << y;
        window.reset();
    }
}

} // namespace
} // namespace kelvra::host
