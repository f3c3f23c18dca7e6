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
        if (filter_ != 0) g_dbus_connection_remove_filter(bus_, filter_);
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

    /// Counts the calls that come to it, and holds them unanswered, as a process that is stopped does.
    void hold_calls(std::atomic<int>& calls) {
        filter_ = g_dbus_connection_add_filter(bus_, &OtherProcess::hold, &calls, nullptr);
    }

private:
    static GDBusMessage* hold(GDBusConnection* /*bus*/, GDBusMessage* message, gboolean incoming, gpointer calls) {
        if (incoming == FALSE || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            return message;
        }
        ++*static_cast<std::atomic<int>*>(calls);
        g_object_unref(message);
        return nullptr;
    }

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
    guint filter_ = 0;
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

// As an owner that is stopped and then killed: the bus tells the caller that it left without answering.
TEST_F(BusHandOver, AnOwnerThatGoesAwayWhileItIsAskedIsAbsentAndTheLockIsAskedForAtOnce) {
    if (run_elsewhere()) return;
    auto owner = std::make_unique<OtherProcess>();
    ASSERT_EQ(owner->take(key), 1U);
    std::atomic<int> calls = 0;
    owner->hold_calls(calls);
    std::atomic<int> lock_asked = 0;
    auto handed = std::async(std::launch::async, [&] { return hand_over(key, 30s, [&] { return ++lock_asked > 0; }); });
    ASSERT_TRUE(eventually([&] { return calls == 1; }));
    owner.reset();

    const auto outcome = handed.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, Kind::Absent) << outcome.error().text;
    EXPECT_EQ(lock_asked, 1);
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
