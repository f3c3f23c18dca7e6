#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/record.h"
#include "platform/process.h"

namespace tw::workspace {

enum class ChunkStream { Stdout, Stderr, System };

constexpr auto json_names(ChunkStream /*tag*/) {
    return json::names("stdout", "stderr", "system");
}

/// One line of a child's output, or a message of the application about that child.
struct Chunk {
    std::uint64_t seq = 0;
    ChunkStream stream = ChunkStream::Stdout;
    std::string data;

    static constexpr auto kJson = json::record("Chunk",
                                               json::field("seq", &Chunk::seq),
                                               json::field("stream", &Chunk::stream),
                                               json::field("data", &Chunk::data));
};

/// The newest chunks of one child, numbered from 1 without gaps. Its owner guards it.
class OutputLog {
public:
    static constexpr std::size_t kMostChunks = 5000;

    /// Output without line ends would otherwise make one poll hundreds of megabytes large.
    static constexpr std::size_t kMostBytes = std::size_t{4} * 1024 * 1024;

    const Chunk& append(ChunkStream stream, std::string data);

    /// The chunks after number `seq`, oldest first.
    [[nodiscard]] std::vector<Chunk> since(std::uint64_t seq) const;

private:
    std::deque<Chunk> chunks_;
    std::size_t bytes_ = 0;
};

/// An observer that cuts both streams into lines. `on_exit` comes after the last of them, even an unfinished one.
platform::ProcessObserver observe_lines(const std::function<void(ChunkStream, std::string line)>& on_line,
                                        std::function<void(int exit_code)> on_exit);

}  // namespace tw::workspace
