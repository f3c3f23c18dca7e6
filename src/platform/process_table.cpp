#include "platform/process_table.h"

#include <algorithm>

#include "base/text.h"

namespace tw::platform {
namespace {

/// Windows' names ignore case, and two calls may well give one file's path in two cases.
bool lies_in(const Path& file, const Path& folder) {
    const auto same = [](const Path& a, const Path& b) {
        return kSystem == System::Windows ? equals_ignoring_case(to_text(a), to_text(b)) : a == b;
    };
    return std::mismatch(folder.begin(), folder.end(), file.begin(), file.end(), same).first == folder.end();
}

/// `root` and its descendants, but for this process when it is not the root.
Result<std::vector<ProcessId>> tree_of(ProcessId root) {
    TW_TRY(const auto programs, running_programs());
    std::vector<ProcessId> tree = {root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& program : programs) {
            const bool is_new = program.id != process_id() && std::ranges::find(tree, program.id) == tree.end();
            if (program.parent == tree[i] && is_new) tree.push_back(program.id);
        }
    }
    return tree;
}

}  // namespace

Result<std::vector<ProcessStart>> own_process_tree() {
    TW_TRY(const auto tree, tree_of(process_id()));
    std::vector<ProcessStart> started;
    for (const auto id : tree) {
        if (const auto time = process_start_time(id)) started.push_back({id, *time});
    }
    return started;
}

bool is_running(const ProcessStart& process) {
    return process_start_time(process.id) == process.start_time;
}

Result<std::vector<RunningProgram>> programs_running_from(const Path& folder) {
    TW_TRY(auto programs, running_programs());
    std::erase_if(programs, [&](const RunningProgram& program) {
        const auto file = program.id == process_id() ? std::nullopt : executable_of(program.id);
        return !file || !lies_in(*file, folder);
    });
    return programs;
}

Result<void> kill_process_tree(ProcessId root) {
    if (root == process_id()) return fail("refusing to end this process itself");
    // Listed before anything is ended, since an orphan no longer names its parent.
    TW_TRY(const auto tree, tree_of(root));

    Result<void> outcome;
    for (const auto id : tree) {
        if (auto killed = kill_process(id); outcome) outcome = std::move(killed);
    }
    return outcome;
}

}  // namespace tw::platform
