#include "gateway/output_watch.h"

#include "gateway/config_fixture.h"

namespace tw::gateway {
namespace {

using namespace std::chrono_literals;
using platform::Stream;

constexpr std::string_view kRejection = "[model-fetch] response provider=nimbra status=401\n";

class OutputWatchTest : public testing::Test {
protected:
    test::TempHome home;
    Instant time = now();
    std::vector<std::string> rejections;
    OutputWatch watch{[this](const std::string& line) { rejections.push_back(line); }, [this] { return time; }};
};

TEST_F(OutputWatchTest, ReportsARejectedKeyOnceInThirtySeconds) {
    watch.feed(Stream::Output, "[model-fetch] response provider=nimbra status=200\nstatus=4");
    watch.feed(Stream::Output, "01 [model-fetch] response provider=nimbra\r\n");
    time += 29s;
    watch.feed(Stream::Output, kRejection);
    EXPECT_THAT(rejections, testing::ElementsAre("status=401 [model-fetch] response provider=nimbra"));
    time += 1s;
    watch.feed(Stream::Output, kRejection);
    EXPECT_EQ(rejections.size(), 2U);
    EXPECT_THAT(home.log(), HasSubstr("status=4\n[launcher.stdout] 01 "));
}

TEST_F(OutputWatchTest, ALineThatIsNotUtf8IsNeitherARejectionNorAMarker) {
    const auto printed = errors_of([&] {
        watch.feed(Stream::Output, fmt::format("\xFF {}", kRejection));
        watch.feed(Stream::Errors, "[TW-401] {\"user\":\"\xC3\"}\n");
    });
    EXPECT_TRUE(rejections.empty());
    EXPECT_THAT(printed, Not(HasSubstr("TW-401 marker received")));
    watch.feed(Stream::Output, kRejection);
    EXPECT_EQ(rejections.size(), 1U);
}

TEST_F(OutputWatchTest, OnlyReportsThePluginsMarker) {
    const auto printed = errors_of([&] {
        watch.feed(Stream::Errors, fmt::format("{}[TW-401] unfinished\n[TW-401] {{{:x<500}}}\n", kRejection, ""));
    });
    EXPECT_THAT(printed,
                StartsWith(fmt::format(
                    "[tidewell][launcher] TW-401 marker received from Nimbra plugin (payload: {{{:x<199});", "")));
    EXPECT_TRUE(rejections.empty());
}

}  // namespace
}  // namespace tw::gateway
