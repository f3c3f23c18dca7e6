/*
 * Starts the terminal interface and returns its result as exit status.
 */
#include "platform/system.h"
#include "terminal_ui/program.h"

int main(int argc, char** argv) {
    return tw::terminal_ui::run_program(tw::platform::enter_main(argc, argv));
}
