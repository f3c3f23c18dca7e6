#pragma once

#include "support/results.h"
#include "support/temp_home.h"
#include "tasks/task_list.h"

namespace tw::tasks {

/// A task list in an empty home, with a clock that stands still.
struct TaskListTest : testing::Test {
    test::TempHome home;
    Instant time = *parse_rfc3339("2026-03-05T12:00:00.25Z");
    TaskList list{home / "tasks", [this] { return time; }};

    std::string add(const std::string& name) { return *test::must(list.add({.name = name})).local_id; }
    /// As the page gives them, read back from their written form.
    std::vector<Task> stored() {
        std::vector<Task> tasks;
        for (const auto& written : test::must(list.page(cloud::Tier::Pro)).tasks) {
            tasks.push_back(test::must(json::parse<Task>(written.text)));
        }
        return tasks;
    }
    [[nodiscard]] std::string file(const std::string& name) const {
        return test::must(platform::read_file(home / ("tasks/" + name)));
    }

    std::vector<std::string> names() {
        std::vector<std::string> found;
        for (const auto& task : stored()) {
            found.push_back(task.name);
        }
        return found;
    }
};

}  // namespace tw::tasks
