#include "app/exit.h"

#include "platform/log.h"

namespace tw::app {

void run_exit_steps(AppState& state) {
    platform::print_error("[tidewell] exit — killing launcher child");
    state.exiting.request_stop();
    state.supervisor.shut_down();
    state.pairing_service.stop();
    state.scheduler.stop_agent_scheduler();
    state.terminals.kill_all();
    state.workflows.kill_all();
    state.workspace_client.stop();
}

}  // namespace tw::app
