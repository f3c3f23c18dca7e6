// The baseline of the window's figures: an empty WebKitGTK window of Tidewell's size, with one message handler that
// answers nothing.

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/gtk/web_context.h"

namespace {

gboolean answer(WebKitUserContentManager* /*content*/, JSCValue* message, WebKitScriptMessageReply* reply) {
    const tw::shell::gtk::Owned<JSCValue> nothing(jsc_value_new_null(jsc_value_get_context(message)));
    webkit_script_message_reply_return_value(reply, nothing.get());
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    const bool automation = argc > 1 && std::string_view(argv[1]) == "--automation";
    gtk_init(nullptr, nullptr);

    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "is-controlled-by-automation", static_cast<gboolean>(automation), nullptr));
    // As Tidewell does, so that the figures show what Tidewell adds and not how the two windows are painted.
    tw::shell::gtk::choose_renderer(view);
    if (automation) tw::shell::gtk::allow_automation(view);
    g_signal_connect(view, "close", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(answer), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
    // The colour tells a drawn page from a window that is still waiting for it.
    webkit_web_view_load_html(view, "<!doctype html><body style='background: teal'>", nullptr);

    GtkWidget* frame = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(frame), 1200, 820);
    gtk_container_add(GTK_CONTAINER(frame), GTK_WIDGET(view));
    gtk_widget_show_all(frame);
    gtk_main();
}
