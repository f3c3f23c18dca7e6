#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <span>

#include "shell/gtk/handles.h"

namespace tw::shell::gtk {

/// Gives the window the first of `candidates` that is an image. False when none is, and it got the default icon.
bool set_icon(GtkWindow* window, std::span<const std::filesystem::path> candidates);

/// WebKit heads its alert, confirm and prompt dialogs "JavaScript - <address>". Replaces that in the one now open.
void retitle_dialog(GtkWidget* view, const char* title);

/// Makes frame and pages follow the desktop's choice of light or dark for as long as the result lives; GTK 3 by
/// itself only follows the theme's name. Empty on a desktop that has no such setting.
Owned<GSettings> follow_color_scheme();

}  // namespace tw::shell::gtk
