// The short form for a new agent, which the page and the event editor both offer.

import { html } from "lit-html";
import { button, field } from "../../components/controls";
import { draftFields } from "../../components/draft-fields";
import { navigate } from "../../core/navigation";
import type { NewAgent } from "./state";

/** The names that the form's place gives its parts. */
export interface AgentFormNames {
  /** Of the fields, and of the row of buttons. */
  form: string;
  actions: string;
  name: string;
  prompt: string;
  create: string;
  createClass: string;
  agentsLink: string;
}

interface AgentForm {
  names: AgentFormNames;
  nameCaption: string;
  submitText: string;
  submit(): void;
}

export const agentNote = (text: string, className = "tw-cal-agent-note") =>
  html`<div class="${className} muted small">${text}</div>`;

/** What stands in for the agent form when the list of agents did not load, also for a plan without agents. */
export const agentsUnavailable = (className?: string) =>
  agentNote("Scheduled agents are unavailable right now.", className);

export const agentsPageLink = (id?: string) =>
  button("Open the Agents page", () => navigate("agent-tasks"), { kind: "link", className: "tw-cal-agent-link", id });

export function agentForm(agent: NewAgent, { names, nameCaption, submitText, submit }: AgentForm) {
  const { input, textArea } = draftFields(agent);
  const placeholder = "e.g. Review today's appointments and draft a short summary.";
  const create = button(submitText, submit, {
    id: names.create,
    className: names.createClass,
    busy: agent.creating && "Creating…",
  });
  return html`
    <div class="${names.form} stack">
      ${field(nameCaption, input("name", { id: names.name, placeholder: "e.g. Morning prep" }))}
      ${field("What should the agent do?", textArea("prompt", 3, { id: names.prompt, placeholder }))}
    </div>
    <div class="${names.actions} row">${create} ${agentsPageLink(names.agentsLink)}</div>
  `;
}
