/*
 * Builds the fixed list of examples, with two helpers that turn a short name into the entry's path
 * and fill in what entries of one kind have in common. Both fill ProseExample by position, so a
 * change in the order of its fields has to be followed here.
 */
#include "workflows/catalog.h"

namespace tw::workflows {
namespace {

// The slug "fix-tests" gives the file "workflows/fix-tests.prose". The one specialist named
// becomes a list of one, whatever `count` says.
ProseExample workflow(
    const char* name, const char* slug, const char* specialist, std::uint32_t count, const char* description) {
    return {name, description, "workflow", fmt::format("workflows/{}.prose", slug), {specialist}, count};
}

// Adds the "@" itself: "explorer" gives the name "@explorer" and the file
// "specialists/explorer.prose". Rows for workflows write the "@" out, so renaming a specialist
// means changing both places.
ProseExample specialist(const char* name, const char* description) {
    return {fmt::format("@{}", name), description, "specialist", fmt::format("specialists/{}.prose", name), {}, 1};
}

}  // namespace

std::vector<ProseExample> prose_examples() {
    return {
        workflow("Explore Codebase", "explore", "@explorer", 1, "Read a folder and tell you what it does."),
        workflow("Code Review",
                 "code-review",
                 "@reviewer",
                 3,
                 "Three specialists look at the same files for bugs, performance, and clarity."),
        workflow(
            "Fix Tests", "fix-tests", "@tester", 1, "Write a failing test, then make it pass. Repeats until green."),
        workflow("Plan a Project",
                 "plan-project",
                 "@planner",
                 5,
                 "Five specialists map out features, risks, schedule, dependencies, and questions."),
        workflow(
            "Pair Debug", "pair-debug", "@debugger", 3, "Three specialists on a bug: reproduce, hypothesize, verify."),
        workflow("Docs From Code",
                 "docs-from-code",
                 "@docwriter",
                 3,
                 "Read the source, write README, CHANGELOG, and API reference in parallel."),
        specialist("explorer", "Read-only codebase research. Safe for untrusted code."),
        specialist("reviewer", "Reads one file, returns a checklist of issues."),
        specialist("tester", "Writes failing tests, then makes them pass."),
        specialist("docwriter", "Reads code, writes markdown."),
        specialist("planner", "Reads requirements, writes a structured plan with questions."),
        specialist("debugger", "Reproduces, hypothesizes, and verifies a bug."),
    };
}

}  // namespace tw::workflows
