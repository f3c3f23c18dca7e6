// The short form for a new agent, which the page and the event editor both offer.

import { html } from "lit-html";
import { button, field } from "../../components/controls";
import { draftFields } from "../../components/draft-fields";
import { errorText, isPaidTierError } from "../../core/errors";
import { navigate } from "../../core/navigation";
import type { NewAgent } from "./state";

interface AgentForm {
  /** Begins the id of each control. */
  id: string;
  nameCaption: string;
  submitText: string;
  submit(): void;
}

export const agentNote = (text: string) => html`<div class="tw-cal-agent-note muted small">${text}</div>`;

/** What stands in for the agent form when the list of agents did not load. */
export const agentsUnavailable = (error: unknown) =>
  agentNote(
    isPaidTierError(error)
      ? "Scheduled agents are available on Pro and above."
      : `Scheduled agents are unavailable right now: ${errorText(error)}`,
  );

export const agentsPageLink = () =>
  button("Open the Agents page", () => navigate("agent-tasks"), { kind: "link", className: "tw-cal-agent-link" });

export function agentForm(agent: NewAgent, { id, nameCaption, submitText, submit }: AgentForm) {
  const { input, textArea } = draftFields(agent);
  const placeholder = "e.g. Review today's appointments and draft a short summary.";
  return html`
    ${field(nameCaption, input("name", { id: `${id}-name`, placeholder: "e.g. Morning prep" }))}
    ${field("What should the agent do?", textArea("prompt", 3, { id: `${id}-prompt`, placeholder }))}
    <div class="row">
      ${button(submitText, submit, { id: `${id}-create`, busy: agent.creating && "Creating…" })} ${agentsPageLink()}
    </div>
  `;
}
