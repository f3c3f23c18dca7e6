#include "platform/desktop.h"

#include <gio/gio.h>

#include <string_view>
#include <thread>

namespace tw::platform {
namespace {

constexpr const char* kDesktopSchema = "org.gnome.desktop.interface";
constexpr const char* kSchemeKey = "color-scheme";

bool has_scheme_setting() {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    if (schemas == nullptr) return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, kDesktopSchema, TRUE);
    if (schema == nullptr) return false;
    const bool has_key = g_settings_schema_has_key(schema, kSchemeKey) != FALSE;
    g_settings_schema_unref(schema);
    return has_key;
}

/// The setting's changes arrive in a main context of the watch's own thread, apart from any other of the process.
class GSettingsWatch final : public ColorSchemeWatch {
public:
    explicit GSettingsWatch(std::function<void(bool)> on_change)
        : on_change_(std::move(on_change)), thread_([this] { serve(); }) {}

    ~GSettingsWatch() override {
        g_main_context_invoke(
            context_,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    GSettingsWatch(const GSettingsWatch&) = delete;
    GSettingsWatch& operator=(const GSettingsWatch&) = delete;

private:
    void serve() {
        g_main_context_push_thread_default(context_);
        GSettings* desktop = g_settings_new(kDesktopSchema);
        g_signal_connect(desktop, "changed::color-scheme", G_CALLBACK(&GSettingsWatch::on_changed), this);
        on_changed(desktop, nullptr, this);
        g_main_loop_run(loop_);
        g_object_unref(desktop);
        g_main_context_pop_thread_default(context_);
    }

    static void on_changed(GSettings* desktop, const char* /*key*/, gpointer self) {
        char* scheme = g_settings_get_string(desktop, kSchemeKey);
        const bool dark = std::string_view(scheme) == "prefer-dark";
        g_free(scheme);
        static_cast<GSettingsWatch*>(self)->on_change_(dark);
    }

    std::function<void(bool)> on_change_;
    GMainContext* context_ = g_main_context_new();
    GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
    std::thread thread_;  // Last, so that it starts after everything above.
};

}  // namespace

std::optional<ScreenArea> work_area() {
    return std::nullopt;
}

std::unique_ptr<ColorSchemeWatch> ColorSchemeWatch::start(std::function<void(bool prefers_dark)> on_change) {
    if (!has_scheme_setting()) return nullptr;
    return std::make_unique<GSettingsWatch>(std::move(on_change));
}

}  // namespace tw::platform
