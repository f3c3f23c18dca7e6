/*
 * Starts the tools program and returns its result as exit status.
 */
#include "platform/system.h"
#include "tools/program.h"

int main(int argc, char** argv) {
    return tw::tools::run_program(tw::platform::enter_main(argc, argv));
}
