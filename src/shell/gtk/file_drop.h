#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace tw::shell::gtk {

/// Reports the paths of files dropped on the web UI, which a page's own drop event never learns. Any other page gets no
/// drop of files at all, since WebKit would give it their paths.
class FileDrop {
public:
    using Paths = std::vector<std::filesystem::path>;

    FileDrop(WebKitWebView* view, std::function<void(const Paths&)> on_drop);
    ~FileDrop();
    FileDrop(const FileDrop&) = delete;
    FileDrop& operator=(const FileDrop&) = delete;

private:
    void on_data(GdkDragContext* drag, int x, int y, GtkSelectionData* data, guint info, guint time);
    gboolean on_release(GdkDragContext* drag, int x, int y, guint time);

    WebKitWebView* view_;
    std::function<void(const Paths&)> on_drop_;
    Paths dragged_;
};

}  // namespace tw::shell::gtk
