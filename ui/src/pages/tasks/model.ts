import { dayKey, dayStart } from "../../core/days";

export interface Task {
  local_id: string | null;
  name: string;
  description: string;
  priority: string;
  completed: boolean;
  date: string;
}

export interface TasksModel {
  paid: boolean;
  tier: string;
  tasks: Task[];
  by_date: Record<string, Task[]>;
  has_token: boolean;
  last_sync: string | null;
}

/** A line of the list: a day's heading, or a task and its place among all tasks. */
export type TaskLine = { date: string } | { task: Task; position: number };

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
  const day = dayStart(date);
  return Number.isNaN(day.getTime()) ? date : `${day.toLocaleDateString(undefined, { weekday: "long" })} · ${date}`;
}

/** The days in calendar order, each heading followed by its tasks. */
export function taskLines(byDate: Record<string, Task[]>): TaskLine[] {
  const lines: TaskLine[] = [];
  let position = 0;
  for (const date of Object.keys(byDate).sort()) {
    lines.push({ date });
    for (const task of byDate[date] ?? []) lines.push({ task, position: ++position });
  }
  return lines;
}
