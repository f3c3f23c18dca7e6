/*
 * Defines the entry that the list of built-in examples is made of, along with its JSON form.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/record.h"

namespace tw::workflows {

struct ProseExample {
    std::string name;
    std::string description;
    std::string kind;  ///< "workflow" or "specialist".
    std::string file;  ///< A slug for `resolve_workflow`.
    // Names with their "@", such as "@explorer"; empty when the entry is itself a specialist.
    std::vector<std::string> specialists;
    // Set by hand for each workflow, not counted from `specialists`: "Code Review" lists one name
    // there and has 3 here.
    std::uint32_t parallel_count = 1;

    static constexpr auto kJson = json::record("ProseExample",
                                               json::field("name", &ProseExample::name),
                                               json::field("description", &ProseExample::description),
                                               json::field("kind", &ProseExample::kind),
                                               json::field("file", &ProseExample::file),
                                               json::field("specialists", &ProseExample::specialists),
                                               json::field("parallel_count", &ProseExample::parallel_count));
};

/// The built-in workflows, then the specialists that they are made of.
std::vector<ProseExample> prose_examples();

}  // namespace tw::workflows
