import type { HelpEntry, HelpMeta, HelpWording } from "../../components/help-overlay";

export const AGENT_HELP_WORDING: Partial<HelpWording> = { examples: "💡 Example tasks to create" };

export const AGENT_HELP: HelpMeta & HelpEntry = {
  name: "Automated Agent Tasks",
  icon: "🤖",
  version: "1.2.0",
  publisher: "Tidewell",
  whoFor: "Anyone on a paid plan who asks Nimbra for the same thing at set times.",
  whyUseIt: "Write the instruction once, and the answer is waiting when the event begins.",
  whatItDoes: "Runs an instruction for you when a calendar event comes up, and keeps the result.",
  windowsUI: [
    {
      surface: "Create a task",
      steps: [
        "Find “Create an Automated Agent Task” under the month.",
        "Give the task a name.",
        "Describe what the agent should do, as you would in chat.",
        "Press Create task.",
        "The task does nothing until it is bound to an event.",
      ],
    },
    {
      surface: "Bind it to an event",
      steps: [
        "Press + New event, or Edit on an event you already have.",
        "Set the date and the start time.",
        "Choose the task under “Run an agent”.",
        "Tick “Run it on this event's schedule”.",
        "Save. The run starts in the ten minutes before the event.",
      ],
    },
    {
      surface: "The Agents page",
      steps: [
        "Read finished runs under New results and Run history.",
        "Edit a task, delete it, or try it with Run now.",
      ],
    },
  ],
  examples: [
    "Review today's appointments and draft a short summary.",
    "List my open high-priority tasks and suggest an order.",
    "Draft an agenda for the weekly team meeting.",
    "Write a friendly reminder for customers who are due tomorrow.",
  ],
  troubleshooting: [
    { problem: "Scheduled agents are unavailable.", fix: "They need a paid plan and a connection to Nimbra." },
    { problem: "The event passed and nothing ran.", fix: "Edit the event and tick “Run it on this event's schedule”." },
    {
      problem: "Nothing runs while Tidewell is closed.",
      fix: "Start the background runner, tw-agent-runner. The Agents page shows whether it is active.",
    },
    { problem: "A run failed.", fix: "Run history on the Agents page shows its error." },
    {
      problem: "An earlier result cannot be viewed.",
      fix: "Only the newest result of each task is kept in full. Earlier runs keep their summary.",
    },
  ],
};
