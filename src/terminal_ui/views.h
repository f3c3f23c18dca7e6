#pragma once

#include "terminal_ui/app.h"
#include "terminal_ui/canvas.h"

/// A frame follows from the state and the canvas's size alone.
namespace tw::terminal_ui {

/// Header, the view of the current mode, footer, and the help when it is open.
void draw(Canvas& canvas, const App& app);

void draw_tool_browser(Canvas& canvas, Rect area, const App& app);
void draw_form(Canvas& canvas, Rect area, const ToolPair& pair, const Form& form);

}  // namespace tw::terminal_ui
