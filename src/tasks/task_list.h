#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <stop_token>

#include "base/coded_error.h"
#include "base/guarded.h"
#include "cloud/tier.h"
#include "tasks/storage.h"

namespace tw::tasks {

struct AddTaskArgs {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> priority;
    std::optional<std::string> date;  ///< Today when absent.

    static constexpr auto kJson = json::record("AddTaskArgs",
                                               json::field("name", &AddTaskArgs::name),
                                               json::field("description", &AddTaskArgs::description).in_every_array(),
                                               json::field("priority", &AddTaskArgs::priority).in_every_array(),
                                               json::field("date", &AddTaskArgs::date).in_every_array());
};

/// What is absent stays as it is.
struct UpdateTaskArgs {
    std::string local_id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> priority;
    std::optional<std::string> date;
    std::optional<bool> completed;

    static constexpr auto kJson =
        json::record("UpdateTaskArgs",
                     json::field("local_id", &UpdateTaskArgs::local_id),
                     json::field("name", &UpdateTaskArgs::name).in_every_array(),
                     json::field("description", &UpdateTaskArgs::description).in_every_array(),
                     json::field("priority", &UpdateTaskArgs::priority).in_every_array(),
                     json::field("date", &UpdateTaskArgs::date).in_every_array(),
                     json::field("completed", &UpdateTaskArgs::completed).in_every_array());
};

/// The tasks of a page that holds only some: the `limit` tasks from `offset` on, in the order of their days.
struct TasksPart {
    std::uint64_t offset = 0;
    std::uint64_t limit = 0;
};

/// Only written. Each task is written once, in the command form, and `by_date` refers to those texts in `tasks`, which
/// is why a page is moved and never copied.
///
/// A page of a part has `tasks` and `by_date` for that part alone, and also where it starts, how many tasks there are
/// in all, and how many each day has.
struct TasksPage {
    std::vector<json::Written> tasks;
    std::map<std::string, std::vector<std::reference_wrapper<const json::Written>>> by_date;
    bool paid = false;
    cloud::Tier tier = cloud::Tier::Free;
    bool has_token = false;
    std::optional<std::string> last_sync;
    std::optional<std::uint64_t> offset;
    std::optional<std::uint64_t> total;
    std::optional<std::map<std::string, std::uint64_t>> days;

    static constexpr auto kJson = json::record("TasksPage",
                                               json::field("tasks", &TasksPage::tasks),
                                               json::field("by_date", &TasksPage::by_date),
                                               json::field("paid", &TasksPage::paid),
                                               json::field("tier", &TasksPage::tier),
                                               json::field("has_token", &TasksPage::has_token),
                                               json::field("last_sync", &TasksPage::last_sync),
                                               json::field("offset", &TasksPage::offset).omit_if_absent(),
                                               json::field("total", &TasksPage::total).omit_if_absent(),
                                               json::field("days", &TasksPage::days).omit_if_absent());
};

/// The personal task list of whoever is signed in, for any thread. Each change is loaded, made and saved under one
/// lock, which is never held while the cloud is asked.
class TaskList {
public:
    explicit TaskList(Path folder, Clock clock = now);

    /// For the free tier, a list that cannot be loaded is shown as an empty one.
    Coded<TasksPage> page(cloud::Tier tier, std::optional<TasksPart> part = {});

    Coded<Task> add(const AddTaskArgs& args);
    Coded<Task> update(const UpdateTaskArgs& args);

    /// False when no task has that id.
    Coded<bool> remove(const std::string& local_id);

    Coded<void> save_token(std::string_view token);

    /// Syncs with `server`, or with the usual service, and returns a summary for the user. Syncs take turns.
    Coded<std::string> sync(const std::optional<std::string>& server, const std::stop_token& stop = {});

private:
    Result<std::string> sync_token();
    /// Turns to the list of the account that is signed in, if any.
    Coded<void> follow_account();

    Guarded<Storage> storage_;
    std::mutex syncing_;
    Clock clock_;
};

}  // namespace tw::tasks
