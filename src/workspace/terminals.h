#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/guarded.h"
#include "base/record.h"
#include "platform/path.h"
#include "workspace/output_log.h"

namespace tw::workspace {

struct TerminalPoll {
    bool alive = false;
    std::optional<std::string> exit_info;
    std::vector<Chunk> chunks;

    static constexpr auto kJson = json::record("TerminalPoll",
                                               json::field("alive", &TerminalPoll::alive),
                                               json::field("exit_info", &TerminalPoll::exit_info),
                                               json::field("chunks", &TerminalPoll::chunks));
};

struct TerminalSessionInfo {
    std::string id;
    std::string shell;
    std::uint64_t started_at = 0;
    bool alive = false;

    static constexpr auto kJson = json::record("TerminalSessionInfo",
                                               json::field("id", &TerminalSessionInfo::id),
                                               json::field("shell", &TerminalSessionInfo::shell),
                                               json::field("started_at", &TerminalSessionInfo::started_at),
                                               json::field("alive", &TerminalSessionInfo::alive));
};

/// Shells that run on plain pipes, with no pseudo-terminal. Every member may be called from any thread. A session is
/// kept, with its output, until it is killed.
class Terminals {
public:
    /// Given what follows "[TW-401] " in a line of the gateway's text interface, and a prefix that names the session.
    using OnMarker = std::function<void(std::string_view payload, std::string_view prefix)>;

    Terminals(Path resources, OnMarker on_marker);

    /// Returns the new session's id.
    Result<std::string> start(const std::string& shell);

    /// A poll that reports the end holds the last of the output. Only the first such poll tells the exit code.
    Result<TerminalPoll> poll(const std::string& id, std::uint64_t since_seq);

    /// Blocks while the shell does not read, until it ends or is killed.
    Result<void> write(const std::string& id, std::string input);

    /// On Linux this also ends all that the shell has started, as does the shell's own end. An unknown id is no error.
    void kill(const std::string& id);
    void kill_all();

    [[nodiscard]] std::vector<TerminalSessionInfo> list() const;

private:
    class Session;

    [[nodiscard]] Result<std::shared_ptr<Session>> find(const std::string& id) const;

    const Path resources_;
    const OnMarker on_marker_;
    Guarded<std::map<std::string, std::shared_ptr<Session>>> sessions_;
};

}  // namespace tw::workspace
