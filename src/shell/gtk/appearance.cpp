#include "shell/gtk/appearance.h"

#include <string_view>
#include <vector>

#include "shell/embedded.h"

namespace tw::shell::gtk {
namespace {

constexpr const char* kDesktopSchema = "org.gnome.desktop.interface";
constexpr const char* kSchemeKey = "color-scheme";
constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";

/// GTK drops, without a word, an icon too large for one request to the X server.
constexpr int kIconSize = 128;

Owned<GdkPixbuf> default_icon() {
    const auto png = embedded::default_icon();
    const Owned<GInputStream> stream(
        g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr));
    return Owned<GdkPixbuf>(gdk_pixbuf_new_from_stream(stream.get(), nullptr, nullptr));
}

void apply_color_scheme(GSettings* desktop) {
    const Owned<char, g_free> scheme(g_settings_get_string(desktop, kSchemeKey));
    const bool wants_dark = std::string_view(scheme.get()) == "prefer-dark";
    GtkSettings* settings = gtk_settings_get_default();
    gboolean is_dark = FALSE;
    g_object_get(settings, kPreferDark, &is_dark, nullptr);
    // Each change reloads the whole GTK theme, which held up the first window by some 40 ms. Only this function sets
    // the flag, so a flag that is off is also the user's own setting.
    if (wants_dark && is_dark == FALSE) {
        g_object_set(settings, kPreferDark, TRUE, nullptr);
    } else if (!wants_dark && is_dark != FALSE) {
        // Back to the user's own GTK settings, which may ask for dark too.
        gtk_settings_reset_property(settings, kPreferDark);
    }
}

}  // namespace

bool set_icon(GtkWindow* window, std::span<const std::filesystem::path> candidates) {
    for (const auto& file : candidates) {
        if (const Owned<GdkPixbuf> icon{
                gdk_pixbuf_new_from_file_at_size(file.c_str(), kIconSize, kIconSize, nullptr)}) {
            gtk_window_set_icon(window, icon.get());
            return true;
        }
    }
    gtk_window_set_icon(window, default_icon().get());
    return false;
}

void retitle_dialog(GtkWidget* view, const char* title) {
    std::vector<GtkWidget*> widgets{view};
    const auto collect = [](GtkWidget* child, gpointer list) {
        static_cast<decltype(widgets)*>(list)->push_back(child);
    };
    for (std::size_t next = 0; next < widgets.size(); ++next) {
        GtkWidget* widget = widgets[next];
        if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collect, &widgets);
        if (GTK_IS_LABEL(widget) &&
            std::string_view(gtk_label_get_text(GTK_LABEL(widget))).starts_with("JavaScript - ")) {
            gtk_label_set_text(GTK_LABEL(widget), title);
            return;
        }
    }
}

Owned<GSettings> follow_color_scheme() {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    if (schemas == nullptr) return nullptr;
    const Owned<GSettingsSchema, g_settings_schema_unref> schema(
        g_settings_schema_source_lookup(schemas, kDesktopSchema, TRUE));
    if (!schema || g_settings_schema_has_key(schema.get(), kSchemeKey) == FALSE) return nullptr;

    Owned<GSettings> desktop(g_settings_new(kDesktopSchema));
    g_signal_connect(desktop.get(), "changed::color-scheme", G_CALLBACK(apply_color_scheme), nullptr);
    apply_color_scheme(desktop.get());
    return desktop;
}

}  // namespace tw::shell::gtk
