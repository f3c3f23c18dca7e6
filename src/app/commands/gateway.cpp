// Starting the gateway, and moving the window between its chat page and the web UI.

#include "app/app_state.h"
#include "app/commands/commands.h"
#include "gateway/agent_tools.h"

namespace tw::app {

CommandTable gateway_commands(AppState& state) {
    using gateway::Navigator;
    using gateway::Supervisor;

    CommandTable table;
    // Launches take turns by themselves, and must not hold up the way back to the dashboard.
    table.add("start_gateway_after_login", keys(), state.supervisor, &Supervisor::start_gateway_after_login)
        .asynchronous();
    table.add("tw_refresh_gateway", keys(), state.supervisor, &Supervisor::refresh_gateway).asynchronous();
    table.add("vavorodo_open_window", keys(), state.navigator, &Navigator::open_chat_in_main_window).asynchronous();
    table.add("vavorodo_back_to_dashboard", keys(), state.navigator, &Navigator::back_to_dashboard);
    table.add("tw_open_overlay", keys("overlayKey"), state.navigator, &Navigator::open_overlay);
    table.add("tw_close_overlay", keys(), state.navigator, &Navigator::close_overlay);
    table.add("tw_list_tools", keys(), &gateway::agent_tool_names);
    return table;
}

}  // namespace tw::app
