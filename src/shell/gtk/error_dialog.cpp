#include "shell/gtk/error_dialog.h"

#include <gtk/gtk.h>

#include <clocale>

#include "base/product.h"

namespace tw::shell::gtk {

void show_error_dialog(const std::string& heading, const std::string& detail) {
    if (gtk_init_check(nullptr, nullptr) == FALSE) return;
    // GTK has just adopted the user's locale; numbers in files and requests must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", heading.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(product::kName).c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Lets the dialog leave the screen before the program goes on.
    while (gtk_events_pending() != FALSE) {
        gtk_main_iteration();
    }
}

}  // namespace tw::shell::gtk
