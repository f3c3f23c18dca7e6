/*
 * Starts the agent worker and returns its result as exit status.
 */
#include "agents/worker.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    return tw::agents::worker_main(tw::platform::enter_main(argc, argv));
}
