// A day key is a calendar date written "YYYY-MM-DD". Keys sort as their days do.
//
// Days are counted and named as dates, at midnight UTC, where every day is 24 hours long and every year is the year
// it says. Local midnight can be missing (a zone that moved across the date line skipped a whole day), and the local
// constructor reads the years 0 to 99 as 1900 to 1999, so local time enters only where a moment is wanted.

export const twoDigits = (value: number) => String(value).padStart(2, "0");

const keyOf = (year: number, month: number, day: number) =>
  [String(year).padStart(4, "0"), twoDigits(month), twoDigits(day)].join("-");

/** The local day on which `date` falls. */
export function dayKey(date = new Date()): string {
  return keyOf(date.getFullYear(), date.getMonth() + 1, date.getDate());
}

/** "09:30", in local time. */
export const clockTime = (date: Date) => `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;

/** The day at midnight UTC, for counting and naming; an invalid date for a key that is no date. */
function calendarDate(key: string): Date {
  const [year = Number.NaN, month = 1, day = 1] = key.split("-").map(Number);
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return date;
}

const utcKey = (date: Date) => keyOf(date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate());

/** The first local moment of that day: its midnight, or the moment the clocks reached when they skipped it. */
export function dayStart(key: string): Date {
  const date = calendarDate(key);
  const start = new Date(0);
  start.setFullYear(date.getUTCFullYear(), date.getUTCMonth(), date.getUTCDate());
  start.setHours(0, 0, 0, 0);
  return start;
}

export function addDays(key: string, days: number): string {
  const date = calendarDate(key);
  date.setUTCDate(date.getUTCDate() + days);
  return utcKey(date);
}

/** The first day of the month that lies `months` after that of `key`. */
export function addMonths(key: string, months: number): string {
  const date = calendarDate(key);
  date.setUTCMonth(date.getUTCMonth() + months, 1);
  return utcKey(date);
}

export const daysBetween = (from: string, to: string) =>
  (calendarDate(to).getTime() - calendarDate(from).getTime()) / 86_400_000;

/** 0 for a Sunday. */
export const weekday = (key: string) => calendarDate(key).getUTCDay();

/** The day in the user's locale, or in `locale`; undefined for a key that is no date. */
export function dayName(key: string, options: Intl.DateTimeFormatOptions, locale?: string): string | undefined {
  const date = calendarDate(key);
  return Number.isNaN(date.getTime()) ? undefined : date.toLocaleDateString(locale, { ...options, timeZone: "UTC" });
}
