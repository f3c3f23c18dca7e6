/*
 * Covers the way from a workflow's name to a file ready to run, and the wording of failures. A
 * name or path is resolved to a file, whose models are rewritten and whose goal is set in a copy.
 * The tests share no state: some write into a temporary home of their own, the others compare
 * tables of input and expected text.
 */
#include "workflows/workflow_file.h"

#include "support/results.h"
#include "support/temp_home.h"
#include "workflows/friendly_error.h"

namespace tw::workflows {
namespace {

using test::error_of;
using test::must;
using Cases = std::vector<std::pair<std::string, std::string>>;

TEST(WorkflowFile, ASlugIsLookedUpInTheLibraryBeforeTheExamples) {
    const test::TempHome home;
    const auto example = home.write("dist/extensions/workflow-ext/skills/prose/examples/a.prose", "");
    EXPECT_EQ(must(resolve_workflow("a.prose", home.path())), example);
    const auto built_in = home.write("prose-library/a.prose", "");
    EXPECT_EQ(must(resolve_workflow("a.prose", home.path())), built_in);
    // A full path needs no home folder, and it still leads to the example although the library now
    // holds the same name.
    EXPECT_EQ(must(resolve_workflow(to_text(example), {})), example);

    // A bare name that isn't found gets a general hint, while a path is repeated in the answer.
    EXPECT_EQ(error_of(resolve_workflow("b.prose", home.path())),
              "Couldn't find that workflow. Try one of the built-in options.");
    EXPECT_EQ(error_of(resolve_workflow(to_text(home / "b"), {})), "Couldn't find that file: " + to_text(home / "b"));
}

TEST(WorkflowFile, EveryModelBecomesOneOfOurOwn) {
    // Rewriting a line drops its trailing comment and carriage return and ends the text with a
    // newline. The last case has no line that counts as a model, so it comes back unchanged, blank
    // line included.
    const Cases cases = {
        {"  model: sonnet\r\nnext", "  model: velmora-main\nnext\n"},
        {"model:velmora-main-code ", "model: velmora-main-code\n"},
        {"model: velmora-relay-elm # fast", "model: velmora-main\n"},
        {"# model: opus\nModel: opus\nmodels: opus\n\n", "# model: opus\nModel: opus\nmodels: opus\n\n"},
    };
    for (const auto& [text, rewritten] : cases)
        EXPECT_EQ(rewrite_workflow_models(text), rewritten);
}

// Comments and blank lines at the top count as the header. In the last case the goal goes in
// before "step", the indented goal 1 is dropped and goal 2 stays.
TEST(WorkflowFile, TheGoalFollowsTheHeaderAndReplacesTheFirstOwnGoal) {
    const Cases cases = {
        {"", "input goal: \"g\"\n"},
        {"# only\n", "# only\ninput goal: \"g\"\n"},
        {"# a\n\nstep\n input goal: 1\ninput goal: 2\n", "# a\n\ninput goal: \"g\"\nstep\ninput goal: 2\n"},
    };
    for (const auto& [text, prepared] : cases)
        EXPECT_EQ(with_goal(text, " g "), prepared);
    // The goal here is a, backslash, quote, b. Both middle characters get a backslash of their
    // own, so the quoted string can't end early.
    EXPECT_EQ(with_goal("", R"(a\"b)"), "input goal: \"a\\\\\\\"b\"\n");
}

TEST(WorkflowFile, EachPreparationHasACopyOfItsOwn) {
    const test::TempHome home;
    const auto workflow = home.write("plan.prose", "input goal: own\nmodel: opus");
    const auto first = must(prepare_workflow_file(workflow, "mine"));
    const auto second = must(prepare_workflow_file(workflow, " "));

    EXPECT_EQ(first.file.filename(), "tw-prose-plan.prose");
    // Read only after the second preparation, so a shared copy would show "own" here. The blank
    // second goal leaves the workflow's own one in place.
    EXPECT_EQ(must(platform::read_file(first.file)), "input goal: \"mine\"\nmodel: velmora-main\n");
    EXPECT_EQ(must(platform::read_file(second.file)), "input goal: own\nmodel: velmora-main\n");
    EXPECT_THAT(error_of(prepare_workflow_file(home.path(), {})),
                testing::StartsWith("Couldn't read the workflow file ("));
}

TEST(FriendlyError, TheFirstMatchingRuleHolds) {
    // The second text fits two rules, and the missing file comes before the syntax. Text that fits
    // none is trimmed and passed on.
    const Cases cases = {
        {" \n", ""},
        {"SyntaxError after ENOENT", "Couldn't find a file the workflow needed."},
        {"open: permission denied", "The workflow didn't have permission to read or write something."},
        {" Timeout\n", "Something went wrong: Timeout"},
    };
    for (const auto& [text, friendly] : cases)
        EXPECT_EQ(friendly_prose_error(text), friendly);
}

}  // namespace
}  // namespace tw::workflows
