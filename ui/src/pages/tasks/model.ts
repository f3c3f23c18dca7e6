import { dayKey, dayName } from "../../core/days";

export interface Task {
  local_id: string | null;
  name: string;
  description: string;
  priority: string;
  completed: boolean;
  date: string;
}

/** A part of the tasks, in the order of their days, with what the rest holds. */
export interface TasksModel {
  paid: boolean;
  tier: string;
  tasks: Task[];
  by_date: Record<string, Task[]>;
  has_token: boolean;
  last_sync: string | null;
  /** Of the first of `tasks` among all. */
  offset?: number;
  total?: number;
  /** How many tasks each day has. */
  days?: Record<string, number>;
}

/** Tasks asked for at once, as the list scrolls. */
export const TASKS_PART = 200;

/** A line of the list: a day's heading, or a task (absent until its part has arrived) and its place among all tasks. */
export type TaskLine = { date: string } | { task?: Task; position: number };

export type TaskDraft = Pick<Task, "name" | "description" | "priority" | "date">;

export const NO_TASKS: TasksModel = {
  paid: false,
  tier: "free",
  tasks: [],
  by_date: {},
  has_token: false,
  last_sync: null,
};

export const PRIORITIES = new Map([
  ["low", { label: "Low", color: "#7aa2f7" }],
  ["medium", { label: "Medium", color: "#e0af68" }],
  ["high", { label: "High", color: "#f7768e" }],
]);

export function newDraft(): TaskDraft {
  return { name: "", description: "", priority: "medium", date: dayKey() };
}

/** "Today · 2026-03-05", "Friday · 2026-03-06"; a text that is no date, unchanged. */
export function dateHeading(date: string): string {
  if (date === dayKey()) return `Today · ${date}`;
  const weekday = dayName(date, { weekday: "long" });
  return weekday ? `${weekday} · ${date}` : date;
}

/** The days in calendar order, each heading followed by its tasks, which `tasks` holds in that order. */
export function taskLines(days: Record<string, number>, tasks: readonly (Task | undefined)[]): TaskLine[] {
  const lines: TaskLine[] = [];
  let position = 0;
  for (const date of Object.keys(days).sort()) {
    lines.push({ date });
    for (let count = 0; count < (days[date] ?? 0); count++) lines.push({ task: tasks[position], position: ++position });
  }
  return lines;
}

/** The place among all tasks of the task line nearest to `index`, looking in the direction of `step`. */
export function positionNear(lines: readonly TaskLine[], index: number, step: 1 | -1): number | undefined {
  for (let at = index; at >= 0 && at < lines.length; at += step) {
    const line = lines[at];
    if (line && "position" in line) return line.position;
  }
  return undefined;
}
