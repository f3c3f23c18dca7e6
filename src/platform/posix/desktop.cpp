#include "platform/desktop.h"

#include <gio/gio.h>

#include <string_view>
#include <thread>

#include "platform/posix/main_loop.h"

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

    ~GSettingsWatch() override { quit_from_any_thread(context_.get(), loop_.get()); }
    GSettingsWatch(const GSettingsWatch&) = delete;
    GSettingsWatch& operator=(const GSettingsWatch&) = delete;

private:
    void serve() {
        const OwnContext own(context_.get());
        GSettings* desktop = g_settings_new(kDesktopSchema);
        g_signal_connect(desktop, "changed::color-scheme", G_CALLBACK(&GSettingsWatch::on_changed), this);
        on_changed(desktop, nullptr, this);
        g_main_loop_run(loop_.get());
        g_object_unref(desktop);
    }

    static void on_changed(GSettings* desktop, const char* /*key*/, gpointer self) {
        char* scheme = g_settings_get_string(desktop, kSchemeKey);
        const bool dark = std::string_view(scheme) == "prefer-dark";
        g_free(scheme);
        static_cast<GSettingsWatch*>(self)->on_change_(dark);
    }

    std::function<void(bool)> on_change_;
    MainContext context_{g_main_context_new()};
    MainLoop loop_{g_main_loop_new(context_.get(), FALSE)};
    std::jthread thread_;  // Last, so that it starts after everything above and ends before it.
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
