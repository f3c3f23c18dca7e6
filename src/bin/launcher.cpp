/*
 * Starts the launcher and returns its result as exit status.
 */
#include "gateway/launcher.h"

#include "platform/system.h"

int main(int argc, char** argv) {
    return tw::gateway::run_launcher(tw::platform::enter_main(argc, argv));
}
