/*
 * Keeps the task list and what a sync must remember as files, replaced whole at each save.
 * `select_account_of` sets the folder in which the list, pushes, sync state and deletions are
 * looked for; until it is called that is the root, where the token and the owner file stay for
 * every account. Reading can also write: `load_tasks` saves a list that it had to convert.
 * `tasks_as_read` keeps the last list in memory under its file and version, and `save_tasks` drops
 * it.
 */
#include "tasks/storage.h"

#include <algorithm>

#include "base/text.h"
#include "cloud/account.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "platform/files.h"

namespace tw::tasks {
namespace {

constexpr auto kTasksFile = "tasks.json";
constexpr auto kBackupFile = "tasks.json.bak";
constexpr auto kSyncStateFile = "sync_state.json";
constexpr auto kDeletionsFile = "deleted_tasks.json";
constexpr auto kPushesFile = "pushes.json";
constexpr auto kTokenFile = "nimbra_task_token";
constexpr auto kOwnerFile = "account";  ///< Who the first list belongs to.
constexpr auto kAccountsFolder = "accounts";

/// In the file, what is absent is left out.
struct StoredTask : Task {
    // Used for writing only; `load_tasks` parses plain `Task`.
    static constexpr auto kJson = json::record("Task",
                                               json::field("local_id", &Task::local_id).omit_if_absent(),
                                               json::field("name", &Task::name),
                                               json::field("description", &Task::description),
                                               json::field("priority", &Task::priority),
                                               json::field("completed", &Task::completed),
                                               json::field("date", &Task::date),
                                               json::field("updated_at", &Task::updated_at).omit_if_absent());
};

// Everything but the name may be absent here; `convert` fills the gaps.
struct OlderTask {
    std::optional<std::string> local_id;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> priority;
    std::optional<bool> completed;
    std::optional<std::string> date;
    std::optional<std::string> updated_at;

    static constexpr auto kJson = json::record("OlderTask",
                                               json::field("local_id", &OlderTask::local_id),
                                               json::field("name", &OlderTask::name),
                                               json::field("description", &OlderTask::description),
                                               json::field("priority", &OlderTask::priority),
                                               json::field("completed", &OlderTask::completed),
                                               json::field("date", &OlderTask::date),
                                               json::field("updated_at", &OlderTask::updated_at));
};

Task convert(const OlderTask& older) {
    // An id made up here is random, so the converted list has to be saved: otherwise each load
    // would give the task another id, and a sync would take it for a new task. An absent
    // `updated_at` stays absent.
    return {.local_id = older.local_id.value_or(crypto::random_uuid().text()),
            .name = older.name,
            .description = older.description.value_or(""),
            .priority = parse_priority(older.priority.value_or("")),
            .completed = older.completed.value_or(false),
            .date = older.date.value_or(local_date(now())),
            .updated_at = older.updated_at};
}

Result<std::optional<std::string>> read(const Path& file) {
    return context(platform::read_if_present(file), "reading " + to_text(file));
}

Result<void> write(const Path& file, std::string_view text, platform::Access access = platform::Access::Usual) {
    return context(platform::replace_file(file, text, access), "writing " + to_text(file));
}

template <class Record>
Result<Record> load(const Path& file) {
    TW_TRY(const auto text, read(file));
    // A missing file gives a default record, while one that does not parse is an error, so damage
    // is not mistaken for an empty start.
    if (!text) return Record();
    return context(json::parse<Record>(*text), "decoding " + to_text(file.filename()));
}

constexpr std::size_t kKeyLength = 32;

/// A name for the account's folder, whatever the characters of its id.
std::string account_key(std::string_view token) {
    // The key comes from the user id and not from the token itself, so a renewed token of the same
    // account leads to the same folder. A token without an id gives the empty key, which stands
    // for nobody.
    const auto id = cloud::user_id_from_jwt(token);
    return id.empty() ? "" : crypto::sha256_hex(id).substr(0, kKeyLength);
}

/// The key in the owner file. One that is not a key is an error: taken for another account's, it would hide the list.
Result<std::optional<std::string>> read_owner(const Path& file) {
    TW_TRY(const auto text, read(file));
    if (!text) return std::nullopt;
    // White space around the key, such as a newline left by an editor, does no harm, but capital
    // hex digits are refused.
    const auto key = trim(*text);
    const auto is_key_digit = [](char digit) {
        return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f');
    };
    if (key.size() != kKeyLength || !std::ranges::all_of(key, is_key_digit)) {
        return fail(
            "{} is damaged: it should name the account that owns the tasks beside it. Remove it, and those "
            "tasks go to the next account that opens Tasks",
            to_text(file));
    }
    return std::string(key);
}

std::string stored_form(const std::vector<Task>& tasks) {
    std::vector<StoredTask> stored;
    stored.reserve(tasks.size());
    for (const auto& task : tasks) {
        stored.push_back({task});
    }
    return json::pretty(stored);
}

}  // namespace

Result<void> Storage::select_account_of(std::string_view token) {
    auto key = account_key(token);
    const auto owner_file = root_ / kOwnerFile;
    TW_TRY(auto owner, read_owner(owner_file));
    // The first account with an id claims the root list. A token without an id claims nothing, so
    // the list stays open for a later account.
    if (!key.empty() && !owner) {
        TW_CHECK(write(owner_file, key));
        owner = key;
    }
    // With K1 in the owner file, a token of K1 or one without an id gets the root, and one of K2
    // gets `accounts/K2`. Both members are set only after the steps that can fail, so an error
    // leaves the earlier selection in place.
    folder_ = key.empty() || key == owner ? root_ : root_ / kAccountsFolder / key;
    selected_ = std::move(key);
    return {};
}

bool Storage::has_selected_account_of(std::string_view token) const {
    // Before the first selection `selected_` holds no value, which differs from the empty key, so
    // the answer is no even for a token without an id.
    return selected_ == account_key(token);
}

Result<std::vector<Task>> Storage::load_tasks() const {
    const auto file = folder_ / kTasksFile;
    TW_TRY(const auto text, read(file));
    // A missing file is read as an empty array, which parses and returns below; from there on
    // `text` therefore holds a value.
    auto current = json::parse<std::vector<Task>>(text ? std::string_view(*text) : "[]");
    if (current) return current;

    const auto older = json::parse<std::vector<OlderTask>>(*text);
    // Reports why the current form did not parse, not why the older one did not.
    if (!older) return fail("Failed to parse {}: {} (and migration also failed)", to_text(file), current.error());
    std::vector<Task> tasks;
    for (const auto& task : *older) {
        tasks.push_back(convert(task));
    }
    // The copy comes first, and a failure to write it ends the call, so the original is not
    // replaced until its text is also in the backup file.
    TW_CHECK(write(folder_ / kBackupFile, *text));
    TW_CHECK(save_tasks(tasks));
    return tasks;
}

Result<std::shared_ptr<const std::vector<Task>>> Storage::tasks_as_read() const {
    const auto file = folder_ / kTasksFile;
    // Taken before the file is read, so that a change while it is read shows at the next call.
    TW_TRY(const auto version, context(platform::file_version_if_present(file), "reading " + to_text(file)));
    // The file is compared as well as the version, because another account may have been selected
    // since. A missing file has no version, and two such readings match too.
    if (read_ && read_->file == file && read_->version == version) return read_->tasks;
    TW_TRY(auto tasks, load_tasks());
    auto shared = std::make_shared<const std::vector<Task>>(std::move(tasks));
    // Set only after `load_tasks`, whose conversion goes through `save_tasks` and clears `read_`.
    // After a conversion the version noted is that of the file before it, so the next call reads
    // once more.
    read_ = Read{file, version, shared};
    return shared;
}

Result<void> Storage::save_tasks(const std::vector<Task>& tasks) const {
    // Dropped before the write, so even a failed save leads to a fresh reading. Callers that still
    // hold the shared list keep it unchanged.
    read_.reset();
    return write(folder_ / kTasksFile, stored_form(tasks));
}

Result<std::vector<Task>> Storage::load_pushes() const {
    return load<std::vector<Task>>(folder_ / kPushesFile);
}

Result<void> Storage::save_pushes(const std::vector<Task>& tasks) const {
    const auto file = folder_ / kPushesFile;
    // With the file gone, `load_pushes` returns an empty list, so both ways of saying "nothing
    // under way" read the same.
    if (tasks.empty()) return context(platform::remove_file(file), "removing " + to_text(file)).map([](bool) {});
    return write(file, stored_form(tasks));
}

Result<SyncState> Storage::load_sync_state() const {
    return load<SyncState>(folder_ / kSyncStateFile);
}

Result<void> Storage::save_sync_state(const SyncState& state) const {
    return write(folder_ / kSyncStateFile, json::pretty(state));
}

Result<Deletions> Storage::load_deletions() const {
    return load<Deletions>(folder_ / kDeletionsFile);
}

Result<void> Storage::save_deletions(const Deletions& deletions) const {
    return write(folder_ / kDeletionsFile, json::pretty(deletions));
}

bool Storage::has_token() const {
    // Tells only that the file is there; `load_token` still fails when it is blank.
    return platform::path_exists(root_ / kTokenFile);
}

Result<std::string> Storage::load_token() const {
    const auto file = root_ / kTokenFile;
    TW_TRY(const auto text, read(file));
    if (!text) {
        return fail(
            "no Nimbra API token configured. Log in to Nimbra first, or run `tw_task_login <token>` to set a "
            "per-feature token.");
    }
    if (is_blank(*text)) return fail("token file {} is empty", to_text(file));
    return std::string(trim(*text));
}

Result<void> Storage::save_token(std::string_view token) const {
    return write(root_ / kTokenFile, trim(token), platform::Access::OwnerOnly);
}

}  // namespace tw::tasks
