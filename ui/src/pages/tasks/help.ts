import type { HelpEntry, HelpMeta, HelpWording } from "../../components/help-overlay";

export const TASKS_HELP_WORDING: Partial<HelpWording> = {
  chat: { heading: "💬 Talking to Nimbra", tag: "natural language", columns: ["What to say", "What Nimbra does"] },
};

export const TASKS_HELP: HelpMeta & HelpEntry = {
  name: "Tasks",
  icon: "✅",
  version: "1.1.0",
  publisher: "Tidewell",
  whoFor: "Anyone on a paid plan who keeps track of follow-ups, chores and ideas from day to day.",
  whyUseIt: "You and Nimbra share one list, so a task you mention in chat shows up here, and the other way round.",
  whatItDoes: "Keeps a to-do list by date on this computer and syncs it with your Nimbra account.",
  windowsUI: [
    {
      surface: "Getting started",
      steps: [
        "Open Tasks from the dashboard, or press Ctrl+K and type “tasks”.",
        "Type a name, and details if you like.",
        "Choose a priority and a date.",
        "Press + Add.",
        "Press ← Dashboard when you are done. Everything is already saved.",
      ],
    },
    {
      surface: "The buttons at the top",
      steps: [
        "? opens this help.",
        "↻ Refresh reads the list from this computer again.",
        "🔑 Set token appears only when sync has no sign-in to use.",
        "🔄 Sync now exchanges changes with Nimbra.",
      ],
    },
    {
      surface: "The list",
      steps: [
        "Tasks are grouped by date, earliest first.",
        "Tick the box to finish a task, and untick it to reopen it.",
        "✎ edits a task in place, and 🗑 deletes it from this computer.",
      ],
    },
    {
      surface: "Sync",
      steps: [
        "A sync starts by itself each time you open the page.",
        "It first fetches what changed at Nimbra, then sends your list.",
        "When a task changed on both sides, the later change wins.",
        "The time of the last sync stands under the title.",
      ],
    },
  ],
  examples: [
    "Add a task to call the supplier tomorrow.",
    "What is on my list today?",
    "Mark the invoice task as done.",
    "Move the dentist task to Friday.",
    "Which high-priority tasks are still open?",
    "Turn these meeting notes into tasks.",
  ],
  chat: [
    { cmd: "Remind me to …", desc: "Adds a task for today." },
    { cmd: "Add … for Monday", desc: "Adds a task on that date." },
    { cmd: "What do I have today?", desc: "Lists today's tasks." },
    { cmd: "What is overdue?", desc: "Lists the open tasks of earlier days." },
    { cmd: "I finished …", desc: "Ticks the task off." },
    { cmd: "Make … urgent", desc: "Sets its priority to High." },
    { cmd: "Move … to next week", desc: "Changes its date." },
  ],
  troubleshooting: [
    { problem: "The page says that Tasks is a Pro feature.", fix: "Tasks needs a paid plan. Press See plans." },
    {
      problem: "“⚠ Stale” appears.",
      fix: "The last sync failed. Point at the marker to see why, then press Sync now.",
    },
    { problem: "A task from chat is missing.", fix: "Press Sync now. Refresh alone does not ask Nimbra." },
    { problem: "Sync says “auth failed”.", fix: "Your sign-in has expired. Sign out and in again." },
    {
      problem: "An edit was undone by a sync.",
      fix: "The same task was changed later somewhere else, and that change won.",
    },
    { problem: "A deleted task came back.", fix: "It was changed at Nimbra after you deleted it. Delete it again." },
    {
      problem: "An error names tasks.json.",
      fix: "The file is damaged and is left untouched. Repair it or move it away, then press Refresh.",
    },
  ],
};
