/*
 * Speaks to the cloud about agent tasks, their runs, the storage quota and workspace notes. Each
 * method builds a request and, as a rule, hands it to `query` when it needs the answer's JSON or
 * to `perform` when success is enough; both go through `fetch`, which ties the request to the
 * client's stop token. Methods for which a certain status is an ordinary answer call `fetch`
 * themselves. Two requests bypass it: the last attempt of `abandon_agent_run` and the one of
 * `workspace_write`.
 */
#include "agents/client.h"

#include "base/encoding.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tw::agents {
namespace {

constexpr auto kTasksPath = "/v1/agent-tasks";
constexpr auto kRunsPath = "/v1/agent-runs";

/// The whole exchange of a call with limits of its own for connecting and for each read, so that a cloud that trickles
/// cannot keep a run open for ever.
constexpr auto kWholeExchange = std::chrono::minutes(5);

/// How long an exit may be held up.
constexpr auto kLastWordTimeout = std::chrono::milliseconds(500);

struct ClaimAnswer {
    std::int64_t run_id = 0;

    static constexpr auto kJson = json::record("ClaimAnswer", json::field("run_id", &ClaimAnswer::run_id));
};

std::string task_path(std::int64_t task_id) {
    return fmt::format("{}/{}", kTasksPath, task_id);
}

// The three limits work together: `read` bounds a single wait, so without the overall one a peer
// that sends a little before each limit expires could go on indefinitely.
cloud::Request limited(cloud::Request request, std::chrono::seconds connect, std::chrono::seconds read) {
    request.timeout = kWholeExchange;
    request.connect_timeout = connect;
    request.read_timeout = read;
    return request;
}

cloud::Request post_to_runs(std::string_view rest, std::string body) {
    return {.method = "POST", .path = fmt::format("{}/{}", kRunsPath, rest), .body = std::move(body)};
}

// Shared by `complete_agent_run` and `abandon_agent_run`, so both report to the same path under
// the same limits.
cloud::Request completion(std::int64_t run_id, const CompleteRunBody& body) {
    using std::chrono::seconds;
    return limited(post_to_runs(fmt::format("{}/complete", run_id), json::compact(body)), seconds(15), seconds(30));
}

// The note's id is encoded so that a slash or question mark in it cannot alter the path. `subkey`
// goes in as it stands and must already be fit for a path.
std::string note_path(std::string_view note_id, std::string_view subkey) {
    return fmt::format("/v1/users/me/workspace/notes/{}/{}", percent_encode(note_id), subkey);
}

// Takes the request by value: the stop token is set on this copy, and a caller that passes an
// lvalue keeps its own without one. `abandon_agent_run` depends on that.
net::HttpResult fetch(const AgentClient& client, cloud::Request request) {
    request.stop = client.stop;
    return client.service.fetch(request);
}

/// Fails with "`action` failed: ...".
Result<void> perform(const AgentClient& client, cloud::Request request, std::string_view action) {
    // The body of the answer is dropped; callers learn only whether the request succeeded.
    TW_CHECK(context(fetch(client, std::move(request)), fmt::format("{} failed", action)));
    return {};
}

/// Fails with "`action` failed: ..." or "bad `what` JSON: ...".
template <class Answer>
Result<Answer> query(const AgentClient& client,
                     cloud::Request request,
                     std::string_view action,
                     std::string_view what) {
    TW_TRY(const auto response, context(fetch(client, std::move(request)), fmt::format("{} failed", action)));
    return context(json::parse<Answer>(response.body), fmt::format("bad {} JSON", what));
}

}  // namespace

Result<std::vector<AgentTask>> AgentClient::list_agent_tasks() const {
    return query<std::vector<AgentTask>>(*this, {.path = kTasksPath}, "list agent tasks", "agent-task list");
}

Result<AgentTask> AgentClient::get_agent_task(std::int64_t task_id) const {
    return query<AgentTask>(*this, {.path = task_path(task_id)}, "get agent task", "agent-task");
}

Result<AgentTask> AgentClient::create_agent_task(std::string body) const {
    const cloud::Request request{.method = "POST", .path = kTasksPath, .body = std::move(body)};
    return query<AgentTask>(*this, request, "create agent task", "agent-task");
}

Result<AgentTask> AgentClient::patch_agent_task(std::int64_t task_id, std::string body) const {
    const cloud::Request request{.method = "PATCH", .path = task_path(task_id), .body = std::move(body)};
    return query<AgentTask>(*this, request, "patch agent task", "agent-task");
}

Result<void> AgentClient::delete_agent_task(std::int64_t task_id) const {
    return perform(*this, {.method = "DELETE", .path = task_path(task_id)}, "delete agent task");
}

Result<std::optional<std::int64_t>> AgentClient::claim_agent_run(const RunClaim& claim) const {
    const auto response = fetch(*this, post_to_runs("claim", json::compact(claim)));
    // A conflict is an answer and not a failure: the claim was not granted, which the caller sees
    // as an empty result. This has to come before the check below, which would return it as an
    // error.
    if (!response && response.error().status() == 409) return std::nullopt;
    TW_CHECK(response);
    TW_TRY(const auto answer, context(json::parse<ClaimAnswer>(response->body), "bad claim JSON"));
    return answer.run_id;
}

Result<void> AgentClient::complete_agent_run(std::int64_t run_id, const CompleteRunBody& body) const {
    return perform(*this, completion(run_id, body), "complete run");
}

// Reports the run as failed, even while the program is being stopped. A stop makes the first
// attempt fail, so one more is made that the stop cannot abandon. Without a stop, a failure is
// returned with no second attempt.
Result<void> AgentClient::abandon_agent_run(std::int64_t run_id, const Error& reason) const {
    auto request = completion(run_id, {.error = reason.text});
    // Passed as a copy, because the request may be needed again.
    auto answered = fetch(*this, request);
    if (!answered && stop.stop_requested()) {
        // Replaces the five minutes for the whole exchange, so the second attempt delays an exit
        // by about half a second at most.
        request.timeout = kLastWordTimeout;
        // Goes to the service directly: `fetch` would attach the stop token that has already
        // fired.
        answered = service.fetch(request);
    }
    TW_CHECK(context(std::move(answered), "complete run failed"));
    return {};
}

Result<void> AgentClient::acknowledge_agent_run(std::int64_t run_id) const {
    return perform(*this, post_to_runs(fmt::format("{}/acknowledge", run_id), "{}"), "acknowledge run");
}

// Absent filters are left out of the query. Task 7 with a limit of 100 gives
// "/v1/agent-runs?task_id=7&limit=100"; with neither, the path ends without a question mark.
Result<std::vector<AgentRun>> AgentClient::list_agent_runs(std::optional<std::int64_t> task_id,
                                                           std::optional<std::int64_t> limit) const {
    std::vector<std::string> filters;
    if (task_id) filters.push_back(fmt::format("task_id={}", *task_id));
    if (limit) filters.push_back(fmt::format("limit={}", *limit));
    const auto path = fmt::format("{}{}{}", kRunsPath, filters.empty() ? "" : "?", join(filters, "&"));
    return query<std::vector<AgentRun>>(*this, {.path = path}, "list agent runs", "agent-run list");
}

// `record_unanswered_claims` looks for a granted run only among these, so a smaller limit would
// narrow what it can find.
Result<std::vector<AgentRun>> AgentClient::recent_runs(std::int64_t task_id) const {
    constexpr std::int64_t kRecentRuns = 100;
    return context(list_agent_runs(task_id, kRecentRuns), "asking the cloud about it");
}

Result<StorageQuota> AgentClient::fetch_storage_quota() const {
    return query<StorageQuota>(*this, {.path = "/v1/agent-storage/quota"}, "fetch storage quota", "quota");
}

// Empty both when the service has no such entry and when its answer has no "value" member. Other
// failures, unreadable JSON among them, are errors that name the subkey.
Result<std::optional<json::Value>> AgentClient::workspace_read(std::string_view note_id,
                                                               std::string_view subkey) const {
    using Stored = std::optional<json::Value>;
    const auto failed = fmt::format("reading workspace {} failed", subkey);
    using std::chrono::seconds;
    auto response = fetch(*this, limited({.path = note_path(note_id, subkey)}, seconds(30), seconds(20)));
    // Tested before the general check, which would turn a missing entry into an error.
    if (!response && response.error().status() == 404) return Stored();
    TW_CHECK(context(response, failed));
    TW_TRY(const auto answer, context(json::parse_json_value(response->body), failed));
    const auto* value = json::find(answer, {"value"});
    return value ? Stored(std::in_place, *value) : Stored();
}

Result<void> AgentClient::workspace_write(std::string_view note_id,
                                          std::string_view subkey,
                                          const json::Value& value) const {
    using std::chrono::seconds;
    auto request = limited(
        {.method = "PUT", .path = note_path(note_id, subkey), .body = json::compact(value)}, seconds(30), seconds(30));
    // Set by hand because the request does not pass through `fetch`; without it a stop would not
    // abandon the write.
    request.stop = stop;
    // `send` hands back a response of any status, so the error below can quote the body in which
    // the service explains a refusal.
    const auto response = service.send(request);
    if (!response) return fail("workspace write {} failed: {}", subkey, response.error().text);
    if (response->is_success()) return {};
    // The body may hold bytes that are not valid UTF-8, hence the lossy conversion before it
    // becomes part of a message.
    return fail("workspace write {} failed (HTTP {}): {}", subkey, response->status, utf8::lossy(response->body));
}

}  // namespace tw::agents
