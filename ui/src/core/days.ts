// A day key is a local calendar date written "YYYY-MM-DD". Keys sort as their days do.

export const twoDigits = (value: number) => String(value).padStart(2, "0");

export function dayKey(date = new Date()): string {
  return [String(date.getFullYear()).padStart(4, "0"), twoDigits(date.getMonth() + 1), twoDigits(date.getDate())].join(
    "-",
  );
}

/** "09:30", in local time. */
export const clockTime = (date: Date) => `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;

/** Local midnight of that day. */
export function dayStart(key: string): Date {
  const [year = Number.NaN, month = 1, day = 1] = key.split("-").map(Number);
  return new Date(year, month - 1, day);
}

export function addDays(key: string, days: number): string {
  const date = dayStart(key);
  date.setDate(date.getDate() + days);
  return dayKey(date);
}

export function daysBetween(from: string, to: string): number {
  // Rounded, because a day on which the clocks change is not 24 hours long.
  return Math.round((dayStart(to).getTime() - dayStart(from).getTime()) / 86_400_000);
}
