import { errorText } from "../../core/errors";
import { LOADING, type Loadable, load } from "../../core/loadable";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions, PaletteItem } from "../../core/page";
import type { Scope } from "../../core/scope";
import { createView, find } from "../../core/view";
import { startRun, type Workflow, WorkflowRun } from "../../core/workflow-run";
import { openGoalModal } from "./goal-modal";
import { openRecipesPanel, readRecipes, saveRecipe } from "./recipes";
import { RunPanel } from "./run-panel";
import { workflowsView } from "./view";
import "./style.css";

export const workflowsPage: Page = {
  id: "workflows",
  label: "Workflows",
  icon: "✨",
  paletteItems: [
    {
      id: "page.workflows",
      label: "Workflows",
      category: "Page",
      icon: "✨",
      keywords: ["workflow", "specialist", "team", "parallel", "review", "plan", "explore", "debug"],
      run: () => navigate("workflows"),
    },
    quickWorkflow("explore", "Explore Codebase", "🔍", "explore", ["explore", "code", "overview", "discover"]),
    quickWorkflow("review", "Code Review", "🔎", "code-review", ["review", "audit", "check", "lint"]),
    quickWorkflow("fix-tests", "Fix Tests", "🛠", "fix-tests", ["fix", "test", "tests", "failing"]),
    quickWorkflow("plan", "Plan a Project", "📋", "plan-project", ["plan", "design", "blueprint", "scope"]),
    quickWorkflow("debug", "Pair Debug", "🐞", "pair-debug", ["debug", "pair", "investigate", "trace"]),
    quickWorkflow("docs", "Docs From Code", "📝", "docs-from-code", ["docs", "documentation", "write", "readme"]),
  ],
  mount,
};

function quickWorkflow(id: string, label: string, icon: string, workflowHint: string, keywords: string[]): PaletteItem {
  const run = () => navigate("workflows", { workflowHint });
  return { id: `workflow.${id}`, label, category: "Quick workflow", icon, keywords, run };
}

async function mount(container: HTMLElement, options: PageOptions, scope: Scope): Promise<void> {
  let library: Loadable<Workflow[]> = LOADING;
  const actions = { back: options.onBackToDashboard, askGoal, openRecipes };
  const redraw = createView(scope, container, () => workflowsView(library, readRecipes(), actions));

  library = await load(scope.invoke<Workflow[]>("prose_examples"));
  redraw();
  if (library.status === "failed") return console.error("[workflows] prose_examples failed:", library.error);
  const entries = library.value;
  const panel = new RunPanel(find(container, "#workflows-run-slot"), scope);
  await panel.resume();
  if (options.workflowHint) followHint(options.workflowHint);

  // The workflows come before the specialists, so "explore" means the workflow.
  function followHint(hint: string): void {
    const workflow = entries.find(({ file }) => file.includes(hint));
    if (!workflow) return;
    find(container, `[data-file="${CSS.escape(workflow.file)}"]`).scrollIntoView({
      behavior: "smooth",
      block: "center",
    });
    askGoal(workflow);
  }

  function askGoal(workflow: Workflow, initialGoal = ""): void {
    openGoalModal(scope, workflow, initialGoal, async (goal) => {
      try {
        const id = await startRun(workflow, goal);
        saveRecipe(workflow, goal);
        redraw();
        panel.follow(new WorkflowRun(id), workflow.name);
      } catch (error) {
        panel.fail(errorText(error));
      }
    });
  }

  function openRecipes(): void {
    openRecipesPanel(scope, rerun, redraw);
  }

  function rerun(file: string, goal: string): void {
    const workflow = entries.find((entry) => entry.file === file);
    if (workflow) askGoal(workflow, goal);
    else panel.fail("That workflow isn't available anymore.");
  }
}
