#include <future>

#include "platform/files.h"
#include "platform/process.h"
#include "support/results.h"
#include "support/temp_home.h"

namespace tw::platform {
namespace {

using test::must;

TEST(WindowsFiles, AKilledWriterLeavesTheOldContentOrTheNewAndNoOtherFile) {
    const test::TempHome home;
    const auto file = home.write("state", std::string(4'000'000, '1'));

    // Until a kill has come in the middle of a write, while the temporary file could be seen.
    ASSERT_TRUE(test::eventually([&] {
        std::promise<void> started;
        bool announced = false;
        const auto on_output = [&](Stream, std::string_view) {
            if (!std::exchange(announced, true)) started.set_value();
        };
        const auto writer = must(Process::start(
            {.program = must(sibling_program("tw_test_child")), .args = {"keep-replacing", to_text(file)}},
            {.on_output = on_output}));
        started.get_future().wait();
        const auto is_writing = [&] { return must(list_folder(home.path())).size() > 1; };
        test::eventually(is_writing);
        const bool killed_while_writing = is_writing();
        writer->kill();
        writer->wait();

        const auto content = must(read_file(file));
        EXPECT_TRUE(content.size() == 4'000'000 || content.size() == 3'000'000) << content.size() << " bytes";
        EXPECT_EQ(must(list_folder(home.path())), std::vector{file});
        return killed_while_writing;
    }));
}

}  // namespace
}  // namespace tw::platform
