/*
 * Queues notices under a lock and signals the web UI without their content, which `take` hands
 * over.
 */
#include "app/notices.h"

#include "app/permissions.h"

namespace tw::app {

void Notices::post(const std::string& event, const std::string& payload_json) {
    {
        const auto kept = kept_.lock();
        // A payload that does not parse leaves the event with a default-constructed value.
        kept->push_back({event, json::parse_json_value(payload_json).value_or(json::Value())});
        if (kept->size() > kKept) kept->erase(kept->begin());
    }
    window_.emit_to(web_ui_origin(), std::string(kNoticesWaiting), "null");
}

std::vector<Notices::Notice> Notices::take() {
    return kept_.exchange({});
}

}  // namespace tw::app
