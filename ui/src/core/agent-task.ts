// An agent's definition, which the Agents page and the Calendar page both create.

import { newUuid } from "./uuid";

export interface AgentTask {
  id: number;
  local_id: string | null;
  name: string;
  prompt: string;
  description: string | null;
  model_id: string | null;
  tool_execution: string;
  notify: string;
  priority: string;
  enabled: boolean;
}

/** The settings of a definition that nobody has changed yet. */
export function newAgentSettings() {
  return { tool_execution: "server", notify: "workspace", priority: "medium", enabled: true, local_id: newUuid() };
}
