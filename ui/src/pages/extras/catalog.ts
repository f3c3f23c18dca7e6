/** A companion command-line tool, installed separately from the application. */
export interface Extra {
  name: string;
  icon: string;
  blurb: string;
  tags: [string, string];
}

export const EXTRAS_PACKAGE = "@velmora/tidewell-extras";

export const EXTRAS: Extra[] = [
  {
    name: "tw-doctor",
    icon: "🩺",
    blurb: "Checks that your installation is healthy: configuration, paths, dependencies and network.",
    tags: ["diagnostics", "first run"],
  },
  {
    name: "tw-stats",
    icon: "📊",
    blurb: "Usage statistics from your local history: token counts, top models and peak hours.",
    tags: ["analytics", "history"],
  },
  {
    name: "tw-cost",
    icon: "💵",
    blurb: "Estimates what your tokens cost, per day, per model and per conversation.",
    tags: ["analytics", "billing"],
  },
  {
    name: "tw-diff",
    icon: "🔍",
    blurb: "Compares history entries, configurations or snapshots to show what changed between conversations.",
    tags: ["history", "compare"],
  },
  {
    name: "tw-export",
    icon: "📤",
    blurb: "Renders your conversation history as Markdown, HTML or JSON.",
    tags: ["history", "share"],
  },
  {
    name: "tw-share",
    icon: "🤝",
    blurb: "Bundles a conversation snapshot into one file for your collaborators.",
    tags: ["share", "snapshot"],
  },
  {
    name: "tw-restore",
    icon: "📥",
    blurb: "Imports a file made by tw-share as a local snapshot.",
    tags: ["share", "snapshot"],
  },
  {
    name: "tw-template",
    icon: "🧱",
    blurb: "Scaffolds a new project from a built-in or custom template.",
    tags: ["scaffold", "new project"],
  },
  {
    name: "tw-bench",
    icon: "⏱️",
    blurb: "Benchmarks prompt latency against local models (a stub in this version).",
    tags: ["benchmark", "latency"],
  },
  {
    name: "tw-config",
    icon: "⚙️",
    blurb: "Walks you through writing the settings file of these tools.",
    tags: ["config", "setup"],
  },
];
