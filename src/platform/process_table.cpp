#include "platform/process_table.h"

#include <algorithm>

namespace tw::platform {

Result<void> kill_process_tree(ProcessId root) {
    if (root == process_id()) return fail("refusing to end this process itself");
    TW_TRY(const auto programs, running_programs());

    // Listed before anything is ended, since an orphan no longer names its parent.
    std::vector<ProcessId> tree = {root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& program : programs) {
            const bool is_new = program.id != process_id() && std::ranges::find(tree, program.id) == tree.end();
            if (program.parent == tree[i] && is_new) tree.push_back(program.id);
        }
    }

    Result<void> outcome;
    for (const auto id : tree) {
        if (auto killed = kill_process(id); outcome) outcome = std::move(killed);
    }
    return outcome;
}

}  // namespace tw::platform
