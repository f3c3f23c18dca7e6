#include "platform/instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>

#include <future>
#include <thread>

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

/// Takes over `error`.
tl::unexpected<Error> fail_glib(GError* error) {
    auto failure = fail(error->message);
    g_error_free(error);
    return failure;
}

/// The application on the bus, registered from the thread whose default context `context` is: the messages that reach
/// it are served there. Without a bus it is registered all the same, and answers nobody.
Result<Object<GApplication>> register_application(const std::string& key) {
    Object<GApplication> application(g_application_new(key.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    if (!application) return fail("{} is no application id", key);
    GError* error = nullptr;
    if (!g_application_register(application.get(), nullptr, &error)) return fail_glib(error);
    return application;
}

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
        auto application = register_application(key);
        if (application && g_application_get_is_remote(application->get())) {
            application = fail("another process answers for this profile on the session bus");
        }
        if (!application) return registered.set_value(tl::unexpected(application.error()));
        g_signal_connect(application->get(), "activate", G_CALLBACK(&BusPoint::on_activate), this);
        registered.set_value({});
        g_main_loop_run(loop_.get());
        g_signal_handlers_disconnect_by_data(application->get(), this);
    }

    static void on_activate(GApplication* /*application*/, gpointer self) {
        static_cast<BusPoint*>(self)->on_hand_over_();
    }

    std::function<void()> on_hand_over_;
    MainContext context_{g_main_context_new()};
    MainLoop loop_{g_main_loop_new(context_.get(), FALSE)};
    // Last, so that it ends before what it uses.
    std::jthread thread_;
};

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

Result<void> hand_over(const std::string& key) {
    const MainContext context(g_main_context_new());
    const OwnContext own(context.get());
    TW_TRY(const auto application, register_application(key));
    GDBusConnection* bus = g_application_get_dbus_connection(application.get());
    if (bus == nullptr) return fail("there is no session bus");
    if (!g_application_get_is_remote(application.get())) return fail("it does not answer on the session bus");
    g_application_activate(application.get());
    GError* error = nullptr;
    if (!g_dbus_connection_flush_sync(bus, nullptr, &error)) return fail_glib(error);
    return {};
}

}  // namespace tw::platform
