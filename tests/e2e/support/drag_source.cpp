// A window in the top left corner of the display that offers files to drag, as a file manager does, so that an
// end-to-end test can make a real drag with xdotool. Usage: tw_test_drag_source PATH...
// It prints "shown" once its window is up, and "ended" once a drag has ended.

#include <gtk/gtk.h>

#include <cstdio>

namespace {

void give_files(GtkWidget* /*widget*/,
                GdkDragContext* /*drag*/,
                GtkSelectionData* data,
                guint /*info*/,
                guint /*time*/,
                gpointer uris) {
    gtk_selection_data_set_uris(data, static_cast<char**>(uris));
}

void end(GtkWidget* /*widget*/, GdkDragContext* /*drag*/, gpointer /*data*/) {
    std::puts("ended");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) return 2;
    auto** uris = g_new0(char*, argc);
    for (int index = 1; index < argc; ++index)
        uris[index - 1] = g_filename_to_uri(argv[index], nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 100, 100);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry target{const_cast<char*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-data-get", G_CALLBACK(give_files), uris);
    g_signal_connect(area, "drag-end", G_CALLBACK(end), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    std::puts("shown");
    std::fflush(stdout);
    gtk_main();
    return 0;
}
