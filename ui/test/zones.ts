import { env } from "node:process";

/** Runs `body` with the process in the time zone `zone`, then puts the zone back. */
export function inZone<T>(zone: string, body: () => T): T {
  const before = env.TZ;
  env.TZ = zone;
  try {
    return body();
  } finally {
    if (before === undefined) delete env.TZ;
    else env.TZ = before;
  }
}
