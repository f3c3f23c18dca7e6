#include "workspace/output_log.h"

#include <algorithm>
#include <memory>

#include "base/lines.h"

namespace tw::workspace {

const Chunk& OutputLog::append(ChunkStream stream, std::string data) {
    bytes_ += data.size();
    chunks_.push_back({chunks_.empty() ? 1 : chunks_.back().seq + 1, stream, std::move(data)});
    while (chunks_.size() > kMostChunks || (bytes_ > kMostBytes && chunks_.size() > 1)) {
        bytes_ -= chunks_.front().data.size();
        chunks_.pop_front();
    }
    return chunks_.back();
}

std::vector<Chunk> OutputLog::since(std::uint64_t seq) const {
    return {std::ranges::upper_bound(chunks_, seq, {}, &Chunk::seq), chunks_.end()};
}

platform::ProcessObserver observe_lines(const std::function<void(ChunkStream, std::string line)>& on_line,
                                        std::function<void(int exit_code)> on_exit) {
    const auto output = std::make_shared<LineSplitter>(std::bind_front(on_line, ChunkStream::Stdout));
    const auto errors = std::make_shared<LineSplitter>(std::bind_front(on_line, ChunkStream::Stderr));
    const auto split = [output, errors](platform::Stream stream, std::string_view bytes) {
        (stream == platform::Stream::Output ? output : errors)->feed(bytes);
    };
    const auto finish = [output, errors, on_exit = std::move(on_exit)](int exit_code) {
        output->flush();
        errors->flush();
        on_exit(exit_code);
    };
    return {.on_output = split, .on_exit = finish};
}

}  // namespace tw::workspace
