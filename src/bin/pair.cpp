/*
 * Starts the pairing program and returns its result as exit status.
 */
#include "pairing/program.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    return tw::pairing::run_program(tw::platform::enter_main(argc, argv));
}
