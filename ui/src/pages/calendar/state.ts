import type { Loadable } from "../../core/loadable";
import type { EventDraft } from "./event-draft";
import type { CalendarEvent, Category, FreeSlots, Named } from "./model";

export interface NewAgent {
  name: string;
  prompt: string;
  creating: boolean;
}

export interface CalendarState {
  /** The first day of the month that the grid shows. */
  month: string;
  selectedDay: string;
  /** The id of the one calendar to show, or empty for all. */
  filter: string;
  events: Loadable<CalendarEvent[]>;
  categories: Category[];
  calendars: Named[];
  agents: Loadable<Named[]>;
  newAgent: NewAgent;
  /** Absent before the first search. */
  freeSlots?: Loadable<FreeSlots>;
}

export interface CalendarActions {
  back(): void;
  showToday(): void;
  moveMonth(months: number): void;
  selectDay(day: string): void;
  reloadEvents(): void;
  /** Opens the editor; without an event, for a new one. */
  edit(event?: CalendarEvent): void;
  save(draft: EventDraft): Promise<void>;
  remove(eventId: number): void;
  findFreeSlots(): void;
  showAgentHelp(): void;
  createAgent(): void;
  createAndBindAgent(agent: NewAgent, draft: EventDraft): void;
}

export const emptyAgent = (): NewAgent => ({ name: "", prompt: "", creating: false });
