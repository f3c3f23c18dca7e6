#include "tasks/task_list.h"

#include <algorithm>
#include <span>

#include "base/text.h"
#include "cloud/endpoint.h"
#include "crypto/random.h"
#include "tasks/sync.h"

namespace tw::tasks {
namespace {

constexpr auto kLoadFailed = "load_failed";
constexpr auto kSaveFailed = "save_failed";

Coded<void> check_date(const std::string& date) {
    if (parse_date(date)) return {};
    return fail_with("invalid_date", fmt::format("invalid date '{}', expected YYYY-MM-DD", date));
}

/// The tasks of the part, in the order of their days; `page` notes what the others were.
std::vector<Task> take_part(const std::vector<Task>& tasks, const TasksPart& part, TasksPage& page) {
    // The places of each day's tasks rather than the tasks, which would be moved about whole.
    std::map<std::string_view, std::vector<std::size_t>> places;
    for (std::size_t index = 0; index < tasks.size(); ++index) {
        places[tasks[index].date].push_back(index);
    }
    auto& days = page.days.emplace();
    std::vector<std::size_t> order;
    order.reserve(tasks.size());
    for (const auto& [date, indexes] : places) {
        days.emplace(date, indexes.size());
        order.insert(order.end(), indexes.begin(), indexes.end());
    }
    page.total = tasks.size();
    page.offset = std::min<std::uint64_t>(part.offset, tasks.size());
    const auto count = std::min<std::uint64_t>(part.limit, tasks.size() - *page.offset);
    std::vector<Task> taken;
    taken.reserve(count);
    for (const auto index : std::span(order).subspan(*page.offset, count)) {
        taken.push_back(tasks[index]);
    }
    return taken;
}

}  // namespace

TaskList::TaskList(Path folder, Clock clock) : storage_(Storage(std::move(folder))), clock_(std::move(clock)) {}

Coded<TasksPage> TaskList::page(cloud::Tier tier, std::optional<TasksPart> part) {
    TW_CHECK(follow_account());
    const auto storage = storage_.lock();
    TasksPage page{.paid = tier != cloud::Tier::Free,
                   .tier = tier,
                   .has_token = cloud::read_nimbra_key() || storage->has_token(),
                   .last_sync = storage->load_sync_state().value_or(SyncState()).last_sync};
    const auto stored = storage->tasks_as_read();
    if (!stored && page.paid) return fail_with(kLoadFailed, stored.error().text);
    const std::vector<Task> none;
    const auto& all = stored ? **stored : none;
    const auto taken = part ? take_part(all, *part, page) : std::vector<Task>();
    const auto& tasks = part ? taken : all;
    // Each task stands twice in the answer, but is written once: a long list would otherwise cost twice the time.
    page.tasks.reserve(tasks.size());
    for (const auto& task : tasks) {
        page.tasks.push_back(json::Written::of(task));
    }
    for (std::size_t index = 0; index < tasks.size(); ++index) {
        page.by_date[tasks[index].date].emplace_back(page.tasks[index]);
    }
    return page;
}

Coded<Task> TaskList::add(const AddTaskArgs& args) {
    const auto time = clock_();
    Task task{.local_id = crypto::random_uuid().text(),
              .name = args.name,
              .description = args.description.value_or(""),
              .priority = parse_priority(args.priority.value_or("")),
              .date = args.date.value_or(local_date(time)),
              .updated_at = format_change_time(time)};
    TW_CHECK(check_date(task.date));

    TW_CHECK(follow_account());
    const auto storage = storage_.lock();
    TW_TRY(auto tasks, with_code(kLoadFailed, storage->load_tasks()));
    tasks.push_back(task);
    TW_CHECK(with_code(kSaveFailed, storage->save_tasks(tasks)));
    return task;
}

Coded<Task> TaskList::update(const UpdateTaskArgs& args) {
    TW_CHECK(follow_account());
    const auto storage = storage_.lock();
    TW_TRY(auto tasks, with_code(kLoadFailed, storage->load_tasks()));
    const auto task = std::ranges::find(tasks, std::optional(args.local_id), &Task::local_id);
    if (task == tasks.end()) return fail_with("not_found", fmt::format("no task with local_id '{}'", args.local_id));
    // A task that came with an odd date can still be edited.
    if (args.date && *args.date != task->date) TW_CHECK(check_date(*args.date));

    task->name = args.name.value_or(task->name);
    task->description = args.description.value_or(task->description);
    task->date = args.date.value_or(task->date);
    task->completed = args.completed.value_or(task->completed);
    if (args.priority) task->priority = parse_priority(*args.priority);
    task->updated_at = change_time_after(task->updated_at, clock_());
    TW_CHECK(with_code(kSaveFailed, storage->save_tasks(tasks)));
    return *task;
}

Coded<bool> TaskList::remove(const std::string& local_id) {
    TW_CHECK(follow_account());
    const auto storage = storage_.lock();
    TW_TRY(auto tasks, with_code(kLoadFailed, storage->load_tasks()));
    const auto has_id = [&](const Task& task) { return task.local_id == local_id; };
    const auto task = std::ranges::find_if(tasks, has_id);
    if (task == tasks.end()) return false;

    // The deletion is noted first: alone it is harmless, whereas a task removed without it would come back.
    TW_TRY(auto deletions, with_code(kLoadFailed, storage->load_deletions()));
    deletions[local_id] = change_time_after(task->updated_at, clock_());
    TW_CHECK(with_code(kSaveFailed, storage->save_deletions(deletions)));
    std::erase_if(tasks, has_id);
    TW_CHECK(with_code(kSaveFailed, storage->save_tasks(tasks)));
    return true;
}

Coded<void> TaskList::save_token(std::string_view token) {
    return with_code("token_save_failed", storage_.lock()->save_token(token));
}

Coded<std::string> TaskList::sync(const std::optional<std::string>& server, const std::stop_token& stop) {
    const std::lock_guard turn(syncing_);
    const auto base_url = unless_blank(server).value_or(cloud::resolve_nimbra_base_url());
    const auto sync_as = [&](const std::string& token) -> Result<std::string> {
        // The list stays selected until the sync ends, since a switch takes `syncing_` too.
        TW_CHECK(storage_.lock()->select_account_of(token));
        return sync_tasks(storage_, {base_url, token}, clock_, stop);
    };
    return with_code("sync_failed", sync_token().and_then(sync_as));
}

Coded<void> TaskList::follow_account() {
    const auto key = cloud::read_nimbra_key();
    if (!key || storage_.lock()->has_selected_account_of(*key)) return {};
    const std::lock_guard turn(syncing_);
    return with_code(kLoadFailed, storage_.lock()->select_account_of(*key));
}

Result<std::string> TaskList::sync_token() {
    if (auto key = cloud::read_nimbra_key()) return key;
    return storage_.lock()->load_token();
}

}  // namespace tw::tasks
