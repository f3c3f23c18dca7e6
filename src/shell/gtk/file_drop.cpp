#include "shell/gtk/file_drop.h"

#include <span>
#include <utility>

#include "shell/gtk/handles.h"
#include "shell/gtk/web_context.h"

namespace tw::shell::gtk {
namespace {

bool offers_files(GdkDragContext* drag) {
    // A drag that began in a page could name any file it likes.
    if (gtk_drag_get_source_widget(drag) != nullptr) return false;
    return g_list_find(gdk_drag_context_list_targets(drag), gdk_atom_intern_static_string("text/uri-list")) != nullptr;
}

}  // namespace

FileDrop::FileDrop(WebKitWebView* view, std::function<void(const Paths&)> on_drop)
    : view_(view), on_drop_(std::move(on_drop)) {
    connect<&FileDrop::on_data>(view, "drag-data-received", this);
    connect<&FileDrop::on_release>(view, "drag-drop", this);
}

FileDrop::~FileDrop() {
    g_signal_handlers_disconnect_by_data(view_, this);
}

// WebKit asks for the data as soon as a drag enters the view; this only listens in.
void FileDrop::on_data(
    GdkDragContext* /*drag*/, int /*x*/, int /*y*/, GtkSelectionData* data, guint /*info*/, guint /*time*/) {
    const Owned<char*, g_strfreev> urls(gtk_selection_data_get_uris(data));
    if (!urls) return;
    dragged_.clear();
    for (const char* url : std::span(urls.get(), g_strv_length(urls.get()))) {
        if (const Owned<char, g_free> path{g_filename_from_uri(url, nullptr, nullptr)})
            dragged_.emplace_back(path.get());
    }
}

gboolean FileDrop::on_release(GdkDragContext* drag, int /*x*/, int /*y*/, guint time) {
    const auto paths = std::exchange(dragged_, {});
    if (paths.empty() || !offers_files(drag)) return FALSE;
    // Any other page would read the files' paths in the drop's data, as `text/uri-list` or `text/html`.
    const bool on_web_ui = shows_web_ui(view_);
    gtk_drag_finish(drag, on_web_ui ? TRUE : FALSE, FALSE, time);
    if (on_web_ui) on_drop_(paths);
    return TRUE;
}

}  // namespace tw::shell::gtk
