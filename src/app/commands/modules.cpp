#include "app/app_state.h"
#include "app/commands/commands.h"

namespace tw::app {

using modules::LocalModules;
using modules::Marketplace;

CommandTable modules_commands(AppState& state) {
    CommandTable table;
    auto& local = state.local_modules;
    table.add("tw_module_install_local", keys("sourcePath"), local, &LocalModules::install_local);
    table.add("tw_module_install_url", keys("id", "url"), local, &LocalModules::install_url);
    table.add("tw_module_uninstall", keys("id"), local, &LocalModules::uninstall);
    table.add("tw_module_call", keys("command", "params"), local, &LocalModules::call);
    // Every page asks for this as it loads, so it must not wait for a download or a module's run. The registry keeps
    // its own lock, and an install or an uninstall changes it in one step.
    table.add("tw_module_list", keys(), state.module_registry, &modules::ModuleRegistry::list).asynchronous();
    table.add("tw_module_list_damaged", keys(), state.module_registry, &modules::ModuleRegistry::damaged)
        .asynchronous();
    return table;
}

CommandTable marketplace_commands(AppState& state) {
    CommandTable table;
    auto& market = state.marketplace;
    table.add("tw_list_categories", keys(), market, &Marketplace::categories);
    table.add("tw_list_marketplace_modules", keys("category", "sort"), market, &Marketplace::listing);
    table.add("tw_list_installed_modules", keys(), market, &Marketplace::installed);
    table.add("tw_install_module", keys("moduleId"), market, &Marketplace::install);
    table.add("tw_uninstall_module", keys("moduleId"), market, &Marketplace::uninstall);
    table.add("tw_run_module", keys("moduleId", "tool", "inputs", "surface"), market, &Marketplace::run);
    return table;
}

}  // namespace tw::app
