/** Data that a page is waiting for, has, or could not get. */
export type Loadable<T> = { status: "loading" } | Loaded<T>;
export type Loaded<T> = { status: "ready"; value: T } | { status: "failed"; error: unknown };

export const LOADING = { status: "loading" } as const;

/** The outcome of a call as a value. */
export function load<T>(call: Promise<T>): Promise<Loaded<T>> {
  return call.then(
    (value) => ({ status: "ready", value }),
    (error) => ({ status: "failed", error }),
  );
}

/** For data that a page can do without: a failure is logged after `warning` and gives undefined. */
export function optional<T>(call: Promise<T>, warning: string): Promise<T | undefined> {
  return call.catch((error) => {
    console.warn(warning, error);
    return undefined;
  });
}
