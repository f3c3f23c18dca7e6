#include <limits>

#include "app/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/gated.h"

namespace tw::app {
namespace {

using account::Gated;
using tasks::TaskList;

/// The task list behind the paid-tier gate.
class GatedTasks {
public:
    explicit GatedTasks(AppState& state) : state_(state) {}

    /// The one command that is open to the free tier, whose page offers the upgrade.
    [[nodiscard]] Gated<tasks::TasksPage> page(std::optional<std::uint64_t> offset,
                                               std::optional<std::uint64_t> limit) const {
        TW_TRY(const auto tier, account::fetch_tasks_tier(state_.subscription.tiers()));
        std::optional<tasks::TasksPart> part;
        if (offset || limit)
            part = tasks::TasksPart{offset.value_or(0), limit.value_or(std::numeric_limits<std::uint64_t>::max())};
        return to_gated(state_.task_list.page(tier, part), wire_name(tier));
    }

    template <class T, class... Parameters, class... Args>
    Gated<T> call(Coded<T> (TaskList::*operation)(Parameters...), const Args&... args) const {
        TW_CHECK(account::require_paid_tier(state_.subscription.tiers()));
        auto result = (state_.task_list.*operation)(args...);
        // Only the failures of a file name a tier.
        const auto code = result ? "" : result.error().code;
        return to_gated(std::move(result), code == "load_failed" || code.ends_with("save_failed") ? "paid" : "unknown");
    }

private:
    AppState& state_;
};

}  // namespace

CommandTable tasks_commands(AppState& state) {
    const GatedTasks list(state);
    CommandTable table;
    table.add("tw_tasks_page",
              keys("offset", "limit"),
              [=](std::optional<std::uint64_t> offset, std::optional<std::uint64_t> limit) {
                  return list.page(offset, limit);
              });
    table.add(
        "tw_task_add", keys("args"), [=](const tasks::AddTaskArgs& args) { return list.call(&TaskList::add, args); });
    table.add("tw_task_update", keys("args"), [=](const tasks::UpdateTaskArgs& args) {
        return list.call(&TaskList::update, args);
    });
    table.add("tw_task_done", keys("localId", "completed"), [=](const std::string& id, bool completed) {
        return list.call(&TaskList::update, tasks::UpdateTaskArgs{.local_id = id, .completed = completed});
    });
    table.add(
        "tw_task_delete", keys("localId"), [=](const std::string& id) { return list.call(&TaskList::remove, id); });
    table.add("tw_task_login", keys("token"), [=](std::string_view token) {
        return list.call(&TaskList::save_token, token);
    });

    // The others are quick, and keep their order: two clicks on one check box must not overtake each other.
    const auto sync = [list, stop = state.exiting.get_token()](const std::optional<std::string>& server) {
        return list.call(&TaskList::sync, server, stop);
    };
    table.add("tw_task_sync", keys("server"), sync).asynchronous();
    return table;
}

}  // namespace tw::app
