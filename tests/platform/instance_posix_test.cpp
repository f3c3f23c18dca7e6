#include <gio/gio.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include "platform/environment.h"
#include "platform/instance.h"
#include "support/results.h"
#include "support/sanitizers.h"
#include "support/session_bus.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::must;
using Kind = HandOverError::Kind;

/// A connection of its own to the session bus, as another process would have.
class OtherProcess {
public:
    OtherProcess() {
        char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        bus_ = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr);
        g_free(address);
    }
    ~OtherProcess() {
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    /// The bus's own answer: 1 when it got the name, 3 when another has it.
    unsigned take(const std::string& name) const { return ask("RequestName", g_variant_new("(su)", name.c_str(), 4U)); }
    [[nodiscard]] bool has_owner(const std::string& name) const {
        return ask("NameHasOwner", g_variant_new("(s)", name.c_str())) != 0;
    }

private:
    [[nodiscard]] unsigned ask(const char* method, GVariant* arguments) const {
        GVariant* answer = g_dbus_connection_call_sync(bus_,
                                                       "org.freedesktop.DBus",
                                                       "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus",
                                                       method,
                                                       arguments,
                                                       nullptr,
                                                       G_DBUS_CALL_FLAGS_NONE,
                                                       -1,
                                                       nullptr,
                                                       nullptr);
        if (answer == nullptr) return 0;
        GVariant* value = g_variant_get_child_value(answer, 0);
        const unsigned result = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) ? g_variant_get_boolean(value)
                                                                                    : g_variant_get_uint32(value);
        g_variant_unref(value);
        g_variant_unref(answer);
        return result;
    }

    GDBusConnection* bus_;
};

/// A later start and an owner, each of which can be played by this process, on a session bus of the test's own.
class BusHandOver : public testing::Test {
protected:
    void SetUp() override {
#ifdef TW_UNDER_THREAD_SANITIZER
        GTEST_SKIP() << "GLib's threads are not instrumented";
#endif
    }

    /// Runs the current test again on a session bus of its own; false when this is that run.
    [[nodiscard]] bool run_elsewhere() const {
        if (on_own_bus_) return false;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        test::run_on_own_session_bus(fmt::format("{}.{}", info->test_suite_name(), info->name()), 1);
        return true;
    }

    // Read before the home, which takes the test's own variables away.
    const bool on_own_bus_ = get_env(test::kOnOwnBus).has_value();
    const test::TempHome home;
    const std::string key = profile_key(home.path());
};

TEST_F(BusHandOver, ReachesTheOwnerOnlyWhileItsPointLives) {
    if (run_elsewhere()) return;
    EXPECT_EQ(hand_over(key, 100ms).error().kind, Kind::Absent);

    std::atomic<int> calls = 0;
    auto point = must(HandOverPoint::open(key, [&] { ++calls; }));
    must(hand_over(key));
    must(hand_over(key));
    EXPECT_TRUE(eventually([&] { return calls == 2; }));
    EXPECT_EQ(hand_over(profile_key(home / "other"), 100ms).error().kind, Kind::Absent);

    point.reset();
    EXPECT_FALSE(OtherProcess().has_owner(key));
    EXPECT_EQ(hand_over(key, 100ms).error().kind, Kind::Absent);
}

// The owner takes the lock before it opens its point: a start in between waits for it, and holds no name meanwhile.
TEST_F(BusHandOver, AStartWaitsForAnOwnerThatIsNotThereYetAndNeverHoldsItsName) {
    if (run_elsewhere()) return;
    auto handed = std::async(std::launch::async, [&] { return hand_over(key, 10s); });
    const OtherProcess other;
    for (int look = 0; look < 10; ++look) {
        EXPECT_FALSE(other.has_owner(key));
        std::this_thread::sleep_for(20ms);
    }
    std::atomic<int> calls = 0;
    const auto point = must(HandOverPoint::open(key, [&] { ++calls; }));
    EXPECT_TRUE(handed.get());
    EXPECT_TRUE(eventually([&] { return calls == 1; }));
}

TEST_F(BusHandOver, TheOwnerTakesItsNameOnceAnotherProcessLetsItGo) {
    if (run_elsewhere()) return;
    std::atomic<int> calls = 0;
    std::unique_ptr<HandOverPoint> point;
    {
        const OtherProcess squatter;
        ASSERT_EQ(squatter.take(key), 1U);
        point = must(HandOverPoint::open(key, [&] { ++calls; }));
        // Nothing answers behind the other process's name.
        EXPECT_EQ(hand_over(key, 1s).error().kind, Kind::Silent);
    }
    must(hand_over(key));
    EXPECT_TRUE(eventually([&] { return calls == 1; }));
    EXPECT_EQ(OtherProcess().take(key), 3U);
}

TEST_F(BusHandOver, AnOwnerThatDoesNotAnswerInTimeIsToldFromOneThatIsAbsent) {
    if (run_elsewhere()) return;
    std::latch stuck(1);
    const auto point = must(HandOverPoint::open(key, [&] { stuck.wait(); }));
    // Answered before the window comes forward, however long that takes.
    must(hand_over(key));
    const auto handed = hand_over(key, 300ms);
    ASSERT_FALSE(handed);
    EXPECT_EQ(handed.error().kind, Kind::Silent);
    EXPECT_THAT(handed.error().text, testing::HasSubstr("does not answer"));
    stuck.count_down();
}

}  // namespace
}  // namespace tw::platform
