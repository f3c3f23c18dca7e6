/*
 * Decides what a note needs from its freshly fetched content; the event only names the note and
 * the subkey that changed. An open note is either parked as "needs_approval" or taken through
 * "in_progress", a written result and "done". Since the state lives in the service, a replayed
 * event for an answered note finds it closed and does nothing.
 */
#include "workspace_sync/notes.h"

#include <tuple>

#include "base/time.h"
#include "platform/log.h"

namespace tw::workspace_sync {
namespace {

using json::Value;
using platform::print_error;

std::string utc_now_iso8601() {
    return format_rfc3339(now());
}

/// Null when the note has no such subkey, or its value no such member.
Value member_of(const NoteApiResponse& note, const std::string& subkey, std::string_view name) {
    const auto entry = note.subkeys.find(subkey);
    const auto* member = entry == note.subkeys.end() ? nullptr : json::find(entry->second.value, {name});
    return member == nullptr ? Value() : *member;
}

// The fallback covers a missing member or one that is not a string. An empty string is kept, so a
// title of "" does not become "(untitled)".
std::string request_text(const NoteApiResponse& note, std::string_view name, const char* fallback) {
    return json::from_value<std::string>(member_of(note, "request", name)).value_or(fallback);
}

// Tells whether the note still waits for this desktop. A note without a status yields null, which
// equals none of the states, so a new request is open.
bool is_open(const NoteApiResponse& note, const WorkspaceEvent& event) {
    const auto state = member_of(note, "status", "state");
    // Only an approval event wakes a parked note. If status events did too, the waiting status
    // posted here could set off another one without end.
    if (state == "needs_approval") return event.subkey == "approval";
    return !note.subkeys.contains("result") && state != "done" && state != "skipped" && state != "in_progress";
}

Value waiting_status(const Value& required_for) {
    return {
        {"message", "Waiting for phone approval"},
        {"required_for", required_for},
        {"state", "needs_approval"},
        {"updated_at", utc_now_iso8601()},
    };
}

// `claimed_by` is the name that `post_note_subkey` also sends in its device header, there with
// "desktop:" in front.
Value claim_status() {
    return {{"claimed_at", utc_now_iso8601()}, {"claimed_by", desktop_device_id()}, {"state", "in_progress"}};
}

Value done_status() {
    return {{"completed_at", utc_now_iso8601()}, {"state", "done"}};
}

// A request with the title "Milk" and no kind gives the summary "Acknowledged: Milk (message)".
Value acknowledgement(const NoteApiResponse& note) {
    const auto kind = request_text(note, "kind", "message");
    const auto details = fmt::format(
        "Desktop received the task at {}.\n\nMessage:\n{}\n\n(execution is stubbed in v1; Phase 5 wires real handlers)",
        utc_now_iso8601(),
        request_text(note, "text", ""));
    return {
        {"completed_at", utc_now_iso8601()},
        {"details", details},
        {"kind", kind},
        {"summary", fmt::format("Acknowledged: {} ({})", request_text(note, "title", "(untitled)"), kind)},
    };
}

}  // namespace

bool handle_workspace_event(const WorkspaceApi& api, const WorkspaceEvent& event) {
    // Other subkeys are dropped before any request is made, among them "result", which answering a
    // note writes itself.
    if (event.subkey != "request" && event.subkey != "status" && event.subkey != "approval") return false;
    const auto& id = event.note_id;
    const auto note = api.fetch_note(id);
    if (!note) {
        print_error("[workspace-sync] fetch_note({}) failed: {}", id, note.error().text);
        return false;
    }
    if (!is_open(*note, event)) return false;

    // Approval is needed only if this is an array with something in it. Given ["shell"] and no
    // approval, the note is parked; once `approved` is true, the approval event passes this test
    // and the note is claimed.
    const auto required_for = member_of(*note, "request", "needs_approval_for");
    if (required_for.is_array() && !required_for.empty() && member_of(*note, "approval", "approved") != Value(true)) {
        // The next approval event asks again.
        std::ignore = api.post_note_subkey(id, "status", waiting_status(required_for));
        return false;
    }
    // The claim precedes the result, so that later events find the note "in_progress" and leave
    // it. Without a claim nothing is answered.
    if (const auto claimed = api.post_note_subkey(id, "status", claim_status()); !claimed) {
        print_error("[workspace-sync] claim failed for {}: {}", id, claimed.error().text);
        return false;
    }
    // A done status without a result would tell the phone of an answer that it cannot read.
    if (!api.post_note_subkey(id, "result", acknowledgement(*note))) return false;
    // With its result written the note is answered, whatever becomes of this.
    std::ignore = api.post_note_subkey(id, "status", done_status());
    return true;
}

}  // namespace tw::workspace_sync
