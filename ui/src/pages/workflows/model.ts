import { plural } from "../../core/format";
import type { Chunk, Workflow } from "../../core/workflow-run";

/** The goal that a workflow was last run with. */
export interface Recipe {
  name?: string;
  goal: string;
  lastUsed?: number;
}

/** By workflow file. */
export type Recipes = Record<string, Recipe>;

export interface Receipt {
  takeaway: string;
  lines: number;
  unusual: number;
}

const STATUSES: Record<string, { label: string; color: string }> = {
  running: { label: "Running", color: "#7aa2f7" },
  complete: { label: "Done", color: "#9ece6a" },
  error: { label: "Stopped with a problem", color: "#f7768e" },
  killed: { label: "Cancelled", color: "#565f89" },
  queued: { label: "Queued", color: "#565f89" },
};

const GOAL_EXAMPLES: Record<string, string> = {
  "Explore Codebase": "e.g. the src/ folder, or just '.'",
  "Code Review": "e.g. ui/src/pages/login/page.ts, or src/**/*.cpp",
  "Fix Tests": "e.g. the test for the login form is failing — fix it",
  "Plan a Project": "e.g. a CLI for tracking gardening tasks",
  "Pair Debug": "e.g. /v1/auth/me returns 401 for valid JWTs",
  "Docs From Code": "e.g. the src/workflows/ folder",
};

const MINUTE_MS = 60_000;
const AGE_UNITS: [suffix: string, milliseconds: number][] = [
  ["w", 7 * 24 * 60 * MINUTE_MS],
  ["d", 24 * 60 * MINUTE_MS],
  ["h", 60 * MINUTE_MS],
  ["m", MINUTE_MS],
];

const GOAL_EXCERPT_CHARACTERS = 100;

export function statusLook(status: string): { label: string; color: string } {
  return STATUSES[status] ?? { label: status || "Finished", color: "#9ece6a" };
}

export function goalPlaceholder({ name, description }: Workflow): string {
  return GOAL_EXAMPLES[name] ?? description;
}

export function relativeAge(time: number | undefined, now = Date.now()): string {
  if (!time) return "unknown";
  const unit = AGE_UNITS.find(([, length]) => now - time >= length);
  return unit ? `${Math.floor((now - time) / unit[1])}${unit[0]} ago` : "just now";
}

export function goalExcerpt(goal: string): string {
  return goal.length > GOAL_EXCERPT_CHARACTERS ? `${goal.slice(0, GOAL_EXCERPT_CHARACTERS).trimEnd()}…` : goal;
}

/** Whatever is not a recipe is left out. */
export function recipesOf(stored: unknown): Recipes {
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return {};
  return Object.fromEntries(Object.entries(stored).filter(([, recipe]) => typeof recipe?.goal === "string"));
}

export function receiptOf(status: string, chunks: Chunk[]): Receipt {
  const lines = chunks.filter(({ stream }) => stream !== "system").length;
  const unusual = chunks.filter(({ stream }) => stream === "stderr").length;
  const takeaways: Record<string, string> = {
    complete:
      unusual > 0
        ? `Finished, but ${plural(unusual, "line")} looked unusual — worth a quick look.`
        : `All clear. The team delivered ${plural(lines, "line")} of output.`,
    killed: "You stopped this run. Nothing was saved.",
    error: "Something went wrong before the team could finish.",
  };
  return { takeaway: takeaways[status] ?? "Finished.", lines, unusual };
}
