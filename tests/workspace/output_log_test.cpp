#include "workspace/output_log.h"

#include <gtest/gtest.h>

namespace tw::workspace {
namespace {

TEST(OutputLog, KeepsTheNewestChunksWithinBothCaps) {
    OutputLog log;
    for (int line = 0; line < 5001; ++line)
        log.append(ChunkStream::Stdout, "x");
    EXPECT_EQ(log.since(0).size(), 5000);
    EXPECT_EQ(log.since(0).front().seq, 2);
    EXPECT_EQ(log.since(5000).size(), 1);
    EXPECT_TRUE(log.since(5001).empty());

    for (int line = 0; line < 3; ++line)
        log.append(ChunkStream::Stdout, std::string(OutputLog::kMostBytes / 2, 'x'));
    EXPECT_EQ(log.since(0).front().seq, 5003);
}

}  // namespace
}  // namespace tw::workspace
