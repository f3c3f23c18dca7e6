import { html } from "lit-html";
import { button, field } from "../../components/controls";
import { openModal } from "../../components/modal";
import { shownName } from "../../core/format";
import type { Scope } from "../../core/scope";
import { onSubmit } from "../../core/view";
import { GOAL_MISSING, type Workflow } from "../../core/workflow-run";
import { goalPlaceholder } from "./model";

/** Asks what `workflow` should look at, and stays open until `start` has settled. */
export function openGoalModal(
  owner: Scope,
  workflow: Workflow,
  initialGoal: string,
  start: (goal: string) => Promise<void>,
): void {
  let missing = false;
  let starting = false;
  const goalField = html`<textarea
    id="workflow-modal-goal"
    name="goal"
    rows="4"
    autofocus
    placeholder=${goalPlaceholder(workflow)}
    .value=${initialGoal}
  ></textarea>`;

  const modal = openModal(owner, {
    label: `Run: ${shownName(workflow.name)}`,
    className: "workflow-modal",
    overlayClassName: "workflow-modal-backdrop",
    canDismiss: () => !starting,
    content: ({ close }) => html`
      <form class="form" @submit=${onSubmit(submit)}>
        <h2>Run: ${shownName(workflow.name)}</h2>
        <p>${workflow.description}</p>
        ${field(`What should ${shownName(workflow.name)} look at?`, goalField)}
        <div class="workflow-modal-hint status-line" data-kind="error" role="alert" ?hidden=${!missing}>${GOAL_MISSING}</div>
        <div class="modal-actions">
          ${button("Cancel", close, { disabled: starting })}
          <button class="primary-button" ?disabled=${starting}>${starting ? "Starting…" : "Run"}</button>
        </div>
      </form>
    `,
  });

  async function submit(fields: FormData): Promise<void> {
    const goal = String(fields.get("goal")).trim();
    missing = goal === "";
    starting = !missing;
    modal.redraw();
    if (missing) return;
    await start(goal);
    modal.close();
  }
}
