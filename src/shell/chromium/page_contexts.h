#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/json_reader.h"

namespace tw::shell::chromium {

/// A script context of the relay's world in the main frame.
struct RelayContext {
    std::int64_t id = 0;
    std::string unique_id;  ///< Unlike `id`, never reused by another page process.
    std::string origin;     ///< Of its document, as the browser reported it when the context was made.
};

/// What the browser has said about the page's script contexts, which decides who made a call. The page has no say in
/// it: a context's origin is the one that the browser reported, and only the relay's world in the main frame counts,
/// so that neither a frame nor the page's own world can make a call.
class PageContexts {
public:
    explicit PageContexts(std::string world) : world_(std::move(world)) {}

    void set_main_frame(std::string frame_id) { main_frame_ = std::move(frame_id); }

    /// From `Runtime.executionContextCreated`, `Runtime.executionContextDestroyed` and
    /// `Runtime.executionContextsCleared`.
    void created(const json::Value& description);
    void destroyed(std::int64_t id);
    void cleared();

    /// The context that `Runtime.bindingCalled` names, when it may call at all.
    [[nodiscard]] std::optional<RelayContext> caller(std::int64_t id) const;

    /// The relay of the document that the main frame shows now.
    [[nodiscard]] std::optional<RelayContext> current() const;

    /// Whether `id` is a context of the relay's world in any frame, which only the window's scripts reach.
    [[nodiscard]] bool in_relay_world(std::int64_t id) const { return worlds_.contains(id); }

private:
    std::string world_;
    std::string main_frame_;
    std::map<std::int64_t, RelayContext> relays_;
    std::set<std::int64_t> worlds_;
    std::optional<std::int64_t> current_;
};

}  // namespace tw::shell::chromium
