// The one reader of the service's event times, which reads them as the agent scheduler does, so that an event is on
// a day in the page exactly when its agent can run; the engines' own parsers each take a different set of texts.

// RFC 3339, with "T" and "Z" in either case, a space for the "T", any fraction, and an offset with or without colon.
const SHAPE = /^(\d{4})-(\d\d)-(\d\d)[Tt ](\d\d):(\d\d):(\d\d)(?:\.(\d+))?(?:[Zz]|([+-])(\d\d):?(\d\d))$/;

/**
 * The moment `text` names, to the millisecond; undefined for a day that does not exist, a leap second (which no clock
 * here can hold), the year 0 and any other form.
 */
export function readEventTime(text: string): Date | undefined {
  const parts = SHAPE.exec(text);
  if (!parts) return undefined;
  const [year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, offsetHours = 0, offsetMinutes = 0] = [
    ...parts.slice(1, 7),
    ...parts.slice(9),
  ].map((digits) => Number(digits ?? 0));
  const sign = parts[8] === "-" ? -1 : 1;
  if (year < 1 || Math.max(hour, offsetHours) > 23 || Math.max(minute, second, offsetMinutes) > 59) return undefined;
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  if (date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return undefined;
  const millis = Number((parts[7] ?? "").slice(0, 3).padEnd(3, "0"));
  date.setUTCHours(hour, minute - sign * (offsetHours * 60 + offsetMinutes), second, millis);
  return date;
}
