/*
 * Follows the browser's created, destroyed and cleared events and answers from them which script
 * context may make calls. A context of the relay's world in any frame goes into `worlds_`; one
 * that is in the main frame too also goes into `relays_` and becomes `current_`. The main frame's
 * id must therefore be set before its contexts are reported.
 */
#include "shell/chromium/page_contexts.h"

#include "base/json.h"

namespace tw::shell::chromium {

void PageContexts::created(const json::Value& description) {
    const auto* id = json::find(description, {"id"});
    if (id == nullptr || !id->is_number_integer()) return;
    const bool in_world =
        json::text_at(description, {"name"}) == world_ && json::text_at(description, {"auxData", "type"}) == "isolated";
    const auto number = id->get<std::int64_t>();
    if (in_world) worlds_.insert(number);
    const bool is_relay =
        in_world && !main_frame_.empty() && json::text_at(description, {"auxData", "frameId"}) == main_frame_;
    if (!is_relay) return;
    relays_[number] = {.id = number,
                       .unique_id = json::text_at(description, {"uniqueId"}).value_or(""),
                       .origin = json::text_at(description, {"origin"}).value_or("")};
    // The newest relay wins. When an older one is destroyed later, `destroyed` compares ids and
    // leaves this alone.
    current_ = number;
}

void PageContexts::destroyed(std::int64_t id) {
    relays_.erase(id);
    worlds_.erase(id);
    if (current_ == id) current_.reset();
}

void PageContexts::cleared() {
    relays_.clear();
    worlds_.clear();
    current_.reset();
}

std::optional<RelayContext> PageContexts::caller(std::int64_t id) const {
    const auto found = relays_.find(id);
    // An origin missing from the report was stored as empty, and such a context may not call.
    if (found == relays_.end() || found->second.origin.empty()) return std::nullopt;
    return found->second;
}

std::optional<RelayContext> PageContexts::current() const {
    if (!current_) return std::nullopt;
    return caller(*current_);
}

}  // namespace tw::shell::chromium
