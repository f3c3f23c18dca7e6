#include "app/run.h"
#include "platform/system.h"
#include "shell/window.h"

int main(int argc, char** argv) {
    return tw::app::run(tw::platform::enter_main(argc, argv),
                        {.open_window = tw::shell::open_window, .show_error = tw::shell::show_error_dialog});
}
