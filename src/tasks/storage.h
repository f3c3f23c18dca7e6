#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/path.h"
#include "tasks/task.h"

namespace tw::tasks {

struct SyncState {
    std::optional<std::string> last_sync;

    static constexpr auto kJson = json::record("SyncState", json::field("last_sync", &SyncState::last_sync));
};

/// When each task was deleted here, by its id. The cloud keeps its copy, and this stops a sync from fetching it again.
using Deletions = std::map<std::string, std::string>;

/// The files of the tasks folder. A missing file is an empty one; one that cannot be read is an error.
///
/// Each account has a list of its own, so that a sync never sends one account's tasks to another. The list from before
/// accounts were told apart stays where it was, and belongs to the first account that asks for its list.
class Storage {
public:
    explicit Storage(Path folder) : root_(folder), folder_(std::move(folder)) {}

    /// Turns to the list of the account that `token` names, or to the first list when it names none.
    [[nodiscard]] Result<void> select_account_of(std::string_view token);
    [[nodiscard]] bool has_selected_account_of(std::string_view token) const;

    /// A list in the older, looser form is converted and saved, after a copy of it has been put aside.
    [[nodiscard]] Result<std::vector<Task>> load_tasks() const;
    [[nodiscard]] Result<void> save_tasks(const std::vector<Task>& tasks) const;
    /// As `load_tasks`, but the list of the last reading while its file stays the same, which saves reading a long
    /// list again for each part of it that a page asks for.
    [[nodiscard]] Result<std::shared_ptr<const std::vector<Task>>> tasks_as_read() const;

    [[nodiscard]] Result<SyncState> load_sync_state() const;
    [[nodiscard]] Result<void> save_sync_state(const SyncState& state) const;

    [[nodiscard]] Result<Deletions> load_deletions() const;
    [[nodiscard]] Result<void> save_deletions(const Deletions& deletions) const;

    /// The tasks that a sync is sending, as it sends them, until their arrival has been recorded. Saving none removes
    /// the file.
    [[nodiscard]] Result<std::vector<Task>> load_pushes() const;
    [[nodiscard]] Result<void> save_pushes(const std::vector<Task>& tasks) const;

    /// The token that sync uses when nobody is signed in.
    [[nodiscard]] bool has_token() const;
    [[nodiscard]] Result<std::string> load_token() const;
    [[nodiscard]] Result<void> save_token(std::string_view token) const;

private:
    struct Read {
        Path file;
        std::optional<platform::FileVersion> version;  ///< Of the file before it was read; none for a missing one.
        std::shared_ptr<const std::vector<Task>> tasks;
    };

    Path root_;
    Path folder_;                          ///< Of the selected list.
    std::optional<std::string> selected_;  ///< The key of the account whose list it is, empty for none.
    mutable std::optional<Read> read_;     ///< Dropped by every save of the list.
};

}  // namespace tw::tasks
