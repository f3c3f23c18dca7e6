import { html, nothing } from "lit-html";
import { badge, button } from "../../components/controls";
import { type PageFrame, pageFrame } from "../../components/page-frame";
import { loadingState } from "../../components/states";
import { errorText } from "../../core/errors";
import { shownName } from "../../core/format";
import type { Loadable } from "../../core/loadable";
import type { Workflow } from "../../core/workflow-run";
import { type Recipe, type Recipes, relativeAge } from "./model";

interface WorkflowsActions {
  back(): void;
  openRecipes(): void;
  askGoal(workflow: Workflow, goal?: string): void;
}

export function workflowsView(library: Loadable<Workflow[]>, recipes: Recipes, actions: WorkflowsActions) {
  const entries = library.status === "ready" ? library.value : [];
  const workflows = entries.filter(({ kind }) => kind === "workflow");
  const specialists = entries.filter(({ kind }) => kind === "specialist");
  const frame: PageFrame = {
    title: "Workflows",
    subtitle:
      "Pick a workflow, give it a goal, and watch your team work. Each workflow runs a team of specialists in parallel.",
    width: "wide",
    className: "workflows-wrap",
    back: { onClick: actions.back, id: "workflows-back-btn" },
    actions:
      library.status === "ready" &&
      html`
        ${badge(`${workflows.length} workflows · ${specialists.length} specialists`)}
        ${button("📚 Recipes", actions.openRecipes, {
          id: "workflows-hero-recipes",
          title: "Browse your saved recipes (workflows you've customized)",
        })}
      `,
  };
  if (library.status === "loading") return pageFrame(frame, loadingState());
  if (library.status === "failed") return pageFrame(frame, libraryError(errorText(library.error)));
  return pageFrame(
    frame,
    html`
      <div id="workflows-grid" class="grid workflows-grid">
        ${workflows.map((workflow) => workflowTile(workflow, recipes[workflow.file], actions))}
      </div>
      <details class="workflows-specialists">
        <summary>Named specialists (${specialists.length})</summary>
        <p class="muted small">
          Specialists are the building blocks workflows use. Pick one when you want a single, focused assistant instead
          of a team.
        </p>
        <div id="workflows-grid-specialists" class="grid workflows-grid">
          ${specialists.map((specialist) => specialistTile(specialist, actions))}
        </div>
      </details>
      <div id="workflows-run-slot"></div>
    `,
  );
}

function libraryError(cause: string) {
  const advice = /not allowed by ACL/i.test(cause)
    ? "Tidewell can't load the workflow library yet — this build is missing the vavorodo-required permissions. Try reinstalling from your dashboard or contact support with the error below."
    : "Could not load the workflow library. Try restarting Tidewell.";
  return html`
    <div class="workflows-error notice notice-warn stack" role="alert">
      <p>${advice}</p>
      <details><summary>Technical details</summary><pre class="code-block">${cause}</pre></details>
    </div>
  `;
}

function workflowTile(workflow: Workflow, recipe: Recipe | undefined, { askGoal }: WorkflowsActions) {
  const { name, description, file, parallel_count: count } = workflow;
  const recent = ({ goal, lastUsed }: Recipe) => html`
    <div class="workflow-tile-recent row" title=${goal}>
      <span class="muted small">Last used ${relativeAge(lastUsed)}</span>
      ${button("Re-run", () => askGoal(workflow, goal), { kind: "link" })}
    </div>
  `;
  return html`
    <div class="card stack workflow-tile" data-file=${file}>
      <h2>${shownName(name)}</h2>
      <p class="muted">${description}</p>
      ${recipe ? recent(recipe) : nothing}
      <div class="row">
        <span class="muted small grow">${count > 1 ? `${count} specialists in parallel` : "1 specialist"}</span>
        ${button("Run", () => askGoal(workflow), { kind: "primary" })}
      </div>
    </div>
  `;
}

function specialistTile(specialist: Workflow, { askGoal }: WorkflowsActions) {
  return html`
    <div class="card row specialist-tile" data-file=${specialist.file}>
      <div class="grow">
        <h3 class="mono">${shownName(specialist.name)}</h3>
        <p class="muted small">${specialist.description}</p>
      </div>
      ${button("Use", () => askGoal(specialist))}
    </div>
  `;
}
