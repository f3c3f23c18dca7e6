#include "platform/instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/main_loop.h"

namespace tw::platform {
namespace {

class FileLock final : public ProfileLock {
public:
    explicit FileLock(Descriptor file) : file_(std::move(file)) {}

private:
    Descriptor file_;
};

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using Object = std::unique_ptr<T, Unref>;

constexpr const char* kApplicationInterface = "org.freedesktop.Application";

/// What the owner answers on the bus. Earlier versions ask for the list of actions before they activate, so an empty
/// one is there for them.
constexpr const char* kInterfaces = R"(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
  </interface>
  <interface name="org.gtk.Actions">
    <method name="DescribeAll"><arg type="a{s(bgav)}" name="descriptions" direction="out"/></method>
  </interface>
</node>)";

const GDBusNodeInfo& interfaces() {
    static GDBusNodeInfo* const parsed = g_dbus_node_info_new_for_xml(kInterfaces, nullptr);
    return *parsed;
}

/// Where the owner answers, under its bus name.
std::string object_path(const std::string& key) {
    auto path = "/" + key;
    std::ranges::replace(path, '.', '/');
    return path;
}

/// The process's connection to the session bus, or null when there is none.
Object<GDBusConnection> session_bus() {
    GError* error = nullptr;
    Object<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (error != nullptr) g_error_free(error);
    return bus;
}

/// Takes over `error`.
tl::unexpected<Error> fail_glib(GError* error) {
    auto failure = fail(error->message);
    g_error_free(error);
    return failure;
}

/// Serves `key` on the bus from a thread of its own, whose main context is its own too, since the Chromium backend
/// runs no GLib loop. The name is requested with the bus's queue, so it comes to this process whenever another one
/// lets it go.
class BusPoint final : public HandOverPoint {
public:
    BusPoint(const std::string& key, std::function<void()> on_hand_over, std::promise<Result<void>> registered)
        : on_hand_over_(std::move(on_hand_over)),
          thread_([this, key, registered = std::move(registered)]() mutable { serve(key, registered); }) {}

    ~BusPoint() override { quit_from_any_thread(context_.get(), loop_.get()); }
    BusPoint(const BusPoint&) = delete;
    BusPoint& operator=(const BusPoint&) = delete;

private:
    void serve(const std::string& key, std::promise<Result<void>>& registered) {
        const OwnContext own(context_.get());
        const auto bus = session_bus();
        if (!bus) return registered.set_value({});
        const GDBusInterfaceVTable calls{
            .method_call = &BusPoint::on_call, .get_property = nullptr, .set_property = nullptr, .padding = {}};
        std::vector<guint> objects;
        const auto unregister = [&] {
            for (const guint object : objects)
                g_dbus_connection_unregister_object(bus.get(), object);
        };
        for (GDBusInterfaceInfo** interface = interfaces().interfaces; *interface != nullptr; ++interface) {
            GError* error = nullptr;
            const guint object = g_dbus_connection_register_object(
                bus.get(), object_path(key).c_str(), *interface, &calls, this, nullptr, &error);
            if (object == 0) {
                unregister();
                return registered.set_value(fail_glib(error));
            }
            objects.push_back(object);
        }
        const guint name = g_bus_own_name_on_connection(
            bus.get(), key.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
        registered.set_value({});
        g_main_loop_run(loop_.get());
        // Let go of the name at once, for the next owner, rather than when the process ends.
        g_bus_unown_name(name);
        unregister();
    }

    static void on_call(GDBusConnection* /*bus*/,
                        const char* /*sender*/,
                        const char* /*path*/,
                        const char* /*interface*/,
                        const char* method,
                        GVariant* /*arguments*/,
                        GDBusMethodInvocation* invocation,
                        gpointer self) {
        if (std::string_view(method) == "DescribeAll") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{s(bgav)})", nullptr));
            return;
        }
        // Answered first: the later start need not wait while the window comes forward.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        static_cast<BusPoint*>(self)->on_hand_over_();
    }

    std::function<void()> on_hand_over_;
    MainContext context_{g_main_context_new()};
    MainLoop loop_{g_main_loop_new(context_.get(), FALSE)};
    // Last, so that it ends before what it uses.
    std::jthread thread_;
};

HandOverError no_answer(HandOverError::Kind kind, std::string text) {
    return {.kind = kind, .text = std::move(text)};
}

}  // namespace

Result<std::unique_ptr<ProfileLock>> ProfileLock::take(const Path& folder) {
    TW_CHECK(create_folders(folder));
    const auto file = folder / to_path(kProfileLockName);
    Descriptor lock(uninterrupted([&] { return open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }));
    if (!lock) return fail_errno();
    if (uninterrupted([&] { return flock(lock.get(), LOCK_EX | LOCK_NB); }) != 0) {
        if (errno == EWOULDBLOCK) return nullptr;
        return fail_errno();
    }
    return std::make_unique<FileLock>(std::move(lock));
}

Result<std::unique_ptr<HandOverPoint>> HandOverPoint::open(const std::string& key, std::function<void()> on_hand_over) {
    std::promise<Result<void>> registered;
    auto outcome = registered.get_future();
    auto point = std::make_unique<BusPoint>(key, std::move(on_hand_over), std::move(registered));
    TW_CHECK(outcome.get());
    return point;
}

Result<void, HandOverError> detail::try_hand_over(const std::string& key, Duration wait) {
    using Kind = HandOverError::Kind;
    const auto bus = session_bus();
    if (!bus) return tl::unexpected(no_answer(Kind::Unreachable, "there is no session bus"));
    GError* error = nullptr;
    // Only a call, never a name of its own: a start that lost the lock must not hold the owner's name even briefly.
    GVariant* answer = g_dbus_connection_call_sync(bus.get(),
                                                   key.c_str(),
                                                   object_path(key).c_str(),
                                                   kApplicationInterface,
                                                   "Activate",
                                                   g_variant_new("(a{sv})", nullptr),
                                                   nullptr,
                                                   G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                   static_cast<int>(wait.count()),
                                                   nullptr,
                                                   &error);
    if (answer != nullptr) {
        g_variant_unref(answer);
        return {};
    }
    const bool absent = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
    // The bus's word for an owner that left it during the call, as one that is killed does; the bus's own time-out,
    // which says the same, is far beyond `wait`.
    const bool went_away = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY);
    const bool timed_out = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    auto failure = absent      ? no_answer(Kind::Absent, "nothing answers for it on the session bus")
                   : went_away ? no_answer(Kind::Absent, "it left the session bus without answering")
                   : timed_out ? no_answer(Kind::Silent, "it does not answer on the session bus")
                               : no_answer(Kind::Silent, fmt::format("the session bus: {}", error->message));
    g_error_free(error);
    return tl::unexpected(std::move(failure));
}

}  // namespace tw::platform
