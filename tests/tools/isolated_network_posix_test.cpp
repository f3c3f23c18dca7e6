#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "isolated_network.h"
#include "support/temp_home.h"

namespace tw::tools {
namespace {

bool write_proc_file(const char* path, const std::string& text) {
    const int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(file);
    return written;
}

bool bring_up_loopback() {
    const int socket_handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_handle < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool is_up = ioctl(socket_handle, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    is_up = is_up && ioctl(socket_handle, SIOCSIFFLAGS, &request) == 0;
    close(socket_handle);
    return is_up;
}

/// The namespace gives this process every capability over the user's own files, which the tests must not have.
bool drop_capabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> none{};
    return syscall(SYS_capset, &header, none.data()) == 0;
}

/// A user namespace as well, which an unprivileged process needs for a network of its own; the user keeps their own
/// ids in it, so that files and processes look as they do outside.
bool isolate() {
    const auto user = getuid();
    const auto group = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    return write_proc_file("/proc/self/setgroups", "deny") &&
           write_proc_file("/proc/self/uid_map", fmt::format("{0} {0} 1", user)) &&
           write_proc_file("/proc/self/gid_map", fmt::format("{0} {0} 1", group)) && bring_up_loopback() &&
           drop_capabilities();
}

bool is_isolated = false;

/// Before the first test, because only a process with one thread may enter a user namespace.
class IsolatedNetwork : public testing::Environment {
public:
    void SetUp() override { is_isolated = isolate(); }
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new IsolatedNetwork);

}  // namespace

bool network_is_isolated() {
    return is_isolated;
}

namespace {

// A datagram socket is connected without sending anything, so this asks only for a route.
TEST(IsolatedNetwork, HasARouteToLoopbackOnly) {
    if (!network_is_isolated()) GTEST_SKIP() << "the system gives this program no network of its own";
    const auto connects = [](const char* address) {
        const int socket_handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in peer{.sin_family = AF_INET, .sin_port = htons(53)};
        inet_pton(AF_INET, address, &peer.sin_addr);
        const bool connected = connect(socket_handle, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
        close(socket_handle);
        return connected;
    };
    EXPECT_TRUE(connects("127.0.0.1"));
    EXPECT_FALSE(connects("8.8.8.8"));
}

TEST(IsolatedNetwork, GivesNoRightOverFilesThatTheUserLacks) {
    if (!network_is_isolated()) GTEST_SKIP() << "the system gives this program no network of its own";
    const test::TempHome home;
    const auto file = home.write("locked", "");
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    EXPECT_EQ(open(file.c_str(), O_RDONLY | O_CLOEXEC), -1);
}

}  // namespace

}  // namespace tw::tools
