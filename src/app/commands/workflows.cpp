#include "app/app_state.h"
#include "app/commands/commands.h"
#include "workflows/catalog.h"

namespace tw::app {

CommandTable workflow_commands(AppState& state) {
    using workflows::Workflows;
    CommandTable table;
    table.add("prose_run", keys("fileOrSlug", "userInput"), state.workflows, &Workflows::run);
    // A compile runs the gateway's runtime for as long as it takes, and must not hold up the poll or the kill of a
    // run. It reads only its file.
    table.add("prose_compile", keys("fileOrSlug"), state.workflows, &Workflows::compile).asynchronous();
    table.add("prose_poll", keys("sessionId", "lastSeq"), state.workflows, &Workflows::poll);
    table.add("prose_kill", keys("sessionId"), state.workflows, &Workflows::kill);
    table.add("prose_examples", keys(), workflows::prose_examples);
    return table;
}

}  // namespace tw::app
