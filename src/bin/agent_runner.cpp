/*
 * Starts the agent runner with the arguments and the system's credential store.
 */
#include "agents/runner.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    const auto args = tw::platform::enter_main(argc, argv);
    return tw::agents::runner_main(args, *tw::platform::system_credential_store());
}
