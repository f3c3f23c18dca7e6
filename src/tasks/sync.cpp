/*
 * Syncs the local task list with the cloud in four steps: pull, merge, push, record. `sync_tasks`
 * locks the storage for the merge and again for the recording, but not during requests, so the
 * list can be edited while tasks are being sent. For a task on both sides the later change time
 * wins, and a tie goes to the cloud. Since the cloud gives a task a new time on arrival,
 * `date_pushes` corrects the local times afterwards, or at the next sync when this one was cut
 * off.
 */
#include "tasks/sync.h"

#include <map>
#include <set>

#include "base/encoding.h"
#include "crypto/random.h"
#include "platform/log.h"

namespace tw::tasks {
namespace {

struct RemoteTask {
    std::int64_t id = 0;
    std::string local_id;
    std::string name;
    std::string description;
    std::string priority;
    bool completed = false;
    std::string date;
    std::optional<std::string> source;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;

    static constexpr auto kJson = json::record("RemoteTask",
                                               json::field("id", &RemoteTask::id),
                                               json::field("local_id", &RemoteTask::local_id),
                                               json::field("name", &RemoteTask::name),
                                               json::field("description", &RemoteTask::description),
                                               json::field("priority", &RemoteTask::priority),
                                               json::field("completed", &RemoteTask::completed),
                                               json::field("date", &RemoteTask::date),
                                               json::field("source", &RemoteTask::source),
                                               json::field("created_at", &RemoteTask::created_at),
                                               json::field("updated_at", &RemoteTask::updated_at));
};

// Holds neither id nor time: the id goes into the path, and the time is the cloud's to give.
// `push` fills the members by position, so swapping two of the strings here would compile and send
// them under each other's names.
struct RemoteTaskUpsert {
    bool completed = false;
    std::string date;
    std::string description;
    std::string name;
    Priority priority = Priority::Medium;
    std::string source = "tidewell";

    static constexpr auto kJson = json::record("RemoteTaskUpsert",
                                               json::field("completed", &RemoteTaskUpsert::completed),
                                               json::field("date", &RemoteTaskUpsert::date),
                                               json::field("description", &RemoteTaskUpsert::description),
                                               json::field("name", &RemoteTaskUpsert::name),
                                               json::field("priority", &RemoteTaskUpsert::priority),
                                               json::field("source", &RemoteTaskUpsert::source));
};

using TasksById = std::map<std::string, Task>;

struct Merge {
    std::size_t added = 0;
    std::size_t updated = 0;
    std::vector<Task> to_push;
};

// `completed` is an error only when sending was broken off. The failure of a single task is
// counted in `errors`, and the tasks after it are still sent.
struct Pushes {
    TasksById stored;  ///< What was sent, with the time that the cloud gave it.
    std::size_t errors = 0;
    std::string first_error;
    Result<void> completed;
};

Task to_task(const RemoteTask& remote) {
    return {.local_id = remote.local_id,
            .name = remote.name,
            .description = remote.description,
            .priority = parse_priority(remote.priority),
            .completed = remote.completed,
            .date = remote.date,
            .updated_at = remote.updated_at};
}

bool is_later(const std::optional<std::string>& time, const std::optional<std::string>& other) {
    // Strictly later: equal times give false whichever way round they are passed, and the callers
    // settle their ties by that.
    return parse_change_time(time) > parse_change_time(other);
}

bool is_refusal(const net::HttpError& error) {
    return net::is_rejected_key(error.status());
}

Error explain(const net::HttpError& error) {
    if (!is_refusal(error)) return {error.text};
    return {fmt::format("auth failed ({}): check NIMBRA_API_TOKEN or `tw_task_login`", error.status())};
}

Result<std::vector<RemoteTask>> pull(const cloud::Client& client, const std::stop_token& stop) {
    TW_TRY(const auto response, client.fetch({.path = "/v1/tasks", .stop = stop}).map_error(explain));
    return context(json::parse<std::vector<RemoteTask>>(response.body), "decoding the task list");
}

TasksById by_id(const std::vector<RemoteTask>& pulled) {
    TasksById tasks;
    for (const auto& remote : pulled) {
        // When an id occurs twice, the last entry stands.
        tasks[remote.local_id] = to_task(remote);
    }
    return tasks;
}

/// Brings the tasks that are known here up to date, and picks those that the cloud must be sent.
void merge_known(std::vector<Task>& tasks, const std::vector<RemoteTask>& pulled, Merge& merge) {
    const auto in_cloud = by_id(pulled);
    for (auto& task : tasks) {
        // The lookup below, `merge_unknown` and `push` all read the id without a check, so each
        // task must have one from here on. `merge_pulled` saves it before anything is sent, so the
        // next sync knows the task by the same id.
        if (!task.local_id) task.local_id = crypto::random_uuid().text();
        const auto remote = in_cloud.find(*task.local_id);
        const bool differs = remote == in_cloud.end() || !same_content(task, remote->second);
        // With 10:00 here and 10:05 in the cloud, the cloud's task is taken, and counted as
        // updated only if its content differs. With 10:05 here and 10:00 there, the task is sent
        // if its content differs and otherwise left alone. A task that the cloud lacks always
        // counts as different and is sent.
        if (remote != in_cloud.end() && !is_later(task.updated_at, remote->second.updated_at)) {
            if (differs) ++merge.updated;
            task = remote->second;
        } else if (differs) {
            // Sending an unchanged task too would renew its time, and so defeat an edit waiting on another device.
            merge.to_push.push_back(task);
        }
    }
}

/// Adds the tasks that are new here, and returns the deletions that still keep one out.
Deletions merge_unknown(std::vector<Task>& tasks,
                        const std::vector<RemoteTask>& pulled,
                        const Deletions& deletions,
                        Merge& merge) {
    std::set<std::string> known;
    for (const auto& task : tasks) {
        known.insert(*task.local_id);
    }
    Deletions standing;
    for (const auto& remote : pulled) {
        // The insertion both tests and marks the id, so an id that the cloud lists twice is added
        // once.
        if (!known.insert(remote.local_id).second) continue;
        const auto deletion = deletions.find(remote.local_id);
        // For a task deleted at 10:00, a cloud copy of 10:00 or earlier stays out, while one of
        // 10:01 was changed since and comes back. Only the deletions copied here live on: one
        // whose task came back, or is no longer in the pulled list, is forgotten.
        if (deletion != deletions.end() && !is_later(remote.updated_at, deletion->second)) {
            standing.insert(*deletion);
        } else {
            tasks.push_back(to_task(remote));
            ++merge.added;
        }
    }
    return standing;
}

/// The cloud dates a task by its arrival. An edit or deletion made here while the older version was on its way is
/// therefore dated anew, or the next sync would undo it.
void date_pushes(std::vector<Task>& tasks, Deletions& deletions, const TasksById& stored, Instant now) {
    for (auto& task : tasks) {
        const auto sent = stored.find(task.local_id.value_or(""));
        if (sent == stored.end()) continue;
        const auto& time = sent->second.updated_at;
        // Say version A is sent, edited to B here at 10:01, and dated 10:02 by the cloud on
        // arrival. Left at 10:01, B would lose to A in the next `merge_known`, so it needs a time
        // after 10:02. An unedited task takes the cloud's time as it is.
        task.updated_at = same_content(task, sent->second) ? time : change_time_after(time, now);
    }
    for (auto& [id, time] : deletions) {
        // The same holds for a deletion: one older than the arrival would let `merge_unknown`
        // bring the task back.
        if (stored.contains(id)) time = change_time_after(stored.at(id).updated_at, now);
    }
}

/// Of the tasks that a sync was cut off while sending, those that arrived, with the time that the cloud gave them.
TasksById arrived(const std::vector<Task>& sent, const std::vector<RemoteTask>& pulled) {
    const auto in_cloud = by_id(pulled);
    TasksById stored;
    for (auto task : sent) {
        const auto remote = in_cloud.find(task.local_id.value_or(""));
        // Finding the id is not enough. The cloud may still hold the version from before the push,
        // or a newer one from another device, and only equal content shows that this version
        // arrived.
        if (remote == in_cloud.end() || !same_content(task, remote->second)) continue;
        task.updated_at = remote->second.updated_at;
        stored[*task.local_id] = std::move(task);
    }
    return stored;
}

Result<void> save_if_changed(const Storage& storage, const Deletions& deletions, const Deletions& before) {
    return deletions == before ? Result<void>() : storage.save_deletions(deletions);
}

/// The pushes are noted before they are sent, so that a sync that is cut off before it can record their arrival leaves
/// the next one what it needs to date the edits that were made meanwhile.
Result<Merge> merge_pulled(const Storage& storage, const std::vector<RemoteTask>& pulled, Instant now) {
    TW_TRY(auto tasks, storage.load_tasks());
    TW_TRY(const auto deletions, storage.load_deletions());
    TW_TRY(const auto unrecorded, storage.load_pushes());
    // `deletions` stays as it was read, so that `save_if_changed` can tell whether the file needs
    // writing.
    auto dated = deletions;
    // Must come before `merge_known`, which would otherwise compare the old times and overwrite an
    // edit made while its earlier version was being sent.
    date_pushes(tasks, dated, arrived(unrecorded, pulled), now);
    Merge merge;
    // Must come before `merge_unknown`, which relies on the ids given here, and which adds tasks
    // that need no comparison.
    merge_known(tasks, pulled, merge);
    const auto standing = merge_unknown(tasks, pulled, dated, merge);
    TW_CHECK(storage.save_pushes(merge.to_push));
    TW_CHECK(storage.save_tasks(tasks));
    TW_CHECK(save_if_changed(storage, standing, deletions));
    return merge;
}

Pushes push(const std::vector<Task>& tasks, const cloud::Client& client, const std::stop_token& stop) {
    Pushes pushes;
    // A copy, since its time is changed below while the caller's list stays as it was sent.
    for (auto task : tasks) {
        const RemoteTaskUpsert body{task.completed, task.date, task.description, task.name, task.priority};
        const auto response = client.fetch({.method = "PUT",
                                            .path = "/v1/tasks/" + percent_encode(*task.local_id),
                                            .body = json::compact(body),
                                            .stop = stop});
        // A refused key would fail for each remaining task as well, so it ends the loop, as a stop
        // does. The stop matters only when the request failed: a task that was answered is still
        // recorded.
        if (!response && (is_refusal(response.error()) || stop.stop_requested())) {
            pushes.completed = tl::unexpected(explain(response.error()));
            break;
        }
        // An answer that does not parse counts as a failure even though the cloud may have stored
        // the task; `record_pushes` then leaves it noted.
        const auto answer = response ? json::parse<RemoteTask>(response->body) : fail(response.error().text);
        if (answer) {
            if (answer->updated_at) task.updated_at = answer->updated_at;
            // Keeps the content that was sent, not the content of the answer, because
            // `date_pushes` compares against it to find later edits.
            pushes.stored[*task.local_id] = task;
        } else {
            if (pushes.errors++ == 0) pushes.first_error = answer.error().text;
            platform::print_error("[tasks::sync] push failed for {}: {}", *task.local_id, answer.error());
        }
    }
    return pushes;
}

/// A push that got no answer may still have arrived, and stays noted for the next sync to find out.
Result<void> record_pushes(const Storage& storage,
                           const std::vector<Task>& sent,
                           const TasksById& stored,
                           Instant now) {
    if (!stored.empty()) {
        // Loaded again instead of reusing the merged list, which would overwrite the edits made
        // while the tasks were being sent.
        TW_TRY(auto tasks, storage.load_tasks());
        TW_TRY(const auto deletions, storage.load_deletions());
        auto dated = deletions;
        date_pushes(tasks, dated, stored, now);
        TW_CHECK(storage.save_tasks(tasks));
        TW_CHECK(save_if_changed(storage, dated, deletions));
    }
    auto unanswered = sent;
    // If two of three tasks were answered, one stays in the file; if all were, the list is empty
    // and the file goes. This comes last, so a failure to save the tasks above leaves all the
    // notes for the next sync.
    std::erase_if(unanswered, [&](const Task& task) { return stored.contains(*task.local_id); });
    return storage.save_pushes(unanswered);
}

}  // namespace

Result<std::string> sync_tasks(Guarded<Storage>& storage,
                               const cloud::Client& client,
                               const Clock& clock,
                               const std::stop_token& stop) {
    TW_TRY(const auto pulled, pull(client, stop));
    TW_TRY(const auto merge, merge_pulled(*storage.lock(), pulled, clock()));
    const auto pushes = push(merge.to_push, client, stop);
    // Comes before `completed` is checked, so that a sync broken off after two of five tasks still
    // records those two.
    TW_CHECK(record_pushes(*storage.lock(), merge.to_push, pushes.stored, clock()));
    TW_CHECK(pushes.completed);
    // What did arrive stays recorded, but the time of the last sync stays that of one that left nothing behind.
    if (pushes.errors > 0) {
        return fail(
            "{} of {} tasks could not be pushed, the first with: {}. Pushed {}, pulled {} (added {}, updated {})",
            pushes.errors,
            merge.to_push.size(),
            pushes.first_error,
            pushes.stored.size(),
            pulled.size(),
            merge.added,
            merge.updated);
    }

    // Taken after the recording, and reached only when no push failed, so the error count in the
    // message below is 0.
    const auto finished = format_change_time(clock());
    TW_CHECK(storage.lock()->save_sync_state({finished}));
    return fmt::format("Synced: pushed {} ({} errs), pulled {} (added {}, updated {}). Last sync: {}",
                       pushes.stored.size(),
                       pushes.errors,
                       pulled.size(),
                       merge.added,
                       merge.updated,
                       finished);
}

}  // namespace tw::tasks
