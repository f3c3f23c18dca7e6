#pragma once

#include <gio/gio.h>

#include <memory>

namespace tw::platform {

/// A main context of a thread's own, for as long as this lives: what is connected on that thread is served there,
/// apart from any other context of the process.
class OwnContext {
public:
    explicit OwnContext(GMainContext* context) : context_(context) { g_main_context_push_thread_default(context_); }
    ~OwnContext() { g_main_context_pop_thread_default(context_); }
    OwnContext(const OwnContext&) = delete;
    OwnContext& operator=(const OwnContext&) = delete;

private:
    GMainContext* context_;
};

using MainContext =
    std::unique_ptr<GMainContext, decltype([](GMainContext* context) { g_main_context_unref(context); })>;
using MainLoop = std::unique_ptr<GMainLoop, decltype([](GMainLoop* loop) { g_main_loop_unref(loop); })>;

/// Ends `loop`, which runs in `context`, from any thread. Queued rather than called, so that it also ends a loop that
/// has not begun to run yet.
inline void quit_from_any_thread(GMainContext* context, GMainLoop* loop) {
    g_main_context_invoke(
        context,
        [](gpointer running) {
            g_main_loop_quit(static_cast<GMainLoop*>(running));
            return G_SOURCE_REMOVE;
        },
        loop);
}

}  // namespace tw::platform
