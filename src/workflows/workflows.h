#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/guarded.h"
#include "base/record.h"
#include "workflows/run.h"

namespace tw::workflows {

struct ProseSession {
    std::string session_id;
    std::string resolved_file;

    static constexpr auto kJson = json::record("ProseSession",
                                               json::field("session_id", &ProseSession::session_id),
                                               json::field("resolved_file", &ProseSession::resolved_file));
};

struct ProseCompileResult {
    bool ok = false;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

    static constexpr auto kJson = json::record("ProseCompileResult",
                                               json::field("ok", &ProseCompileResult::ok),
                                               json::field("errors", &ProseCompileResult::errors),
                                               json::field("warnings", &ProseCompileResult::warnings));
};

/// Runs and checks workflows with the gateway's runtime. A run can be polled for as long as this object lives. Every
/// member may be called from any thread.
class Workflows {
public:
    /// `stop` ends a check that is being waited for.
    Workflows(Path resources, EventSink emit, std::stop_token stop = {});

    /// Returns as soon as the runtime has started.
    Result<ProseSession> run(std::string_view file_or_slug, const std::optional<std::string>& goal);

    [[nodiscard]] Result<ProsePoll> poll(const std::string& session_id, std::uint64_t last_seq) const;

    /// An unknown or finished run is no error.
    void kill(const std::string& session_id);
    void kill_all();

    /// Checks the file as it stands, without running it.
    [[nodiscard]] Result<ProseCompileResult> compile(std::string_view file_or_slug) const;

private:
    [[nodiscard]] std::shared_ptr<ProseRun> find(const std::string& session_id) const;

    const Path resources_;
    const workspace::GatewayRuntime runtime_{resources_};
    const EventSink emit_;
    const std::stop_token stop_;
    Guarded<std::map<std::string, std::shared_ptr<ProseRun>>> runs_;
};

}  // namespace tw::workflows
