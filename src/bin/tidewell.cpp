#include "app/run.h"
#include "platform/system.h"
#include "shell/window.h"
#include "updater/installer.h"

int main(int argc, char** argv) {
    const auto args = tw::platform::enter_main(argc, argv);
    // A copy of this program, outside the installation folder, installs an update once Tidewell has ended.
    if (args.size() == 2 && args[0] == tw::updater::kInstallStepFlag) {
        return tw::updater::run_install_step(tw::to_path(args[1]));
    }
    return tw::app::run(args, {.open_window = tw::shell::open_window, .show_error = tw::shell::show_error_dialog});
}
