// Web storage that never throws. Keys begin with "tw." and, for JSON values, end in ".v1".

class SafeStorage {
  constructor(private readonly area: "localStorage" | "sessionStorage") {}

  /** Null when the key is absent or the storage cannot be read. */
  read(key: string): string | null {
    return attempt(() => window[this.area].getItem(key), null);
  }

  /** Null also for a text that is not JSON. The caller checks the shape. */
  readJson(key: string): unknown {
    return attempt(() => JSON.parse(this.read(key) ?? "null"), null);
  }

  /** False when the text was not stored, as when the storage is full. */
  write(key: string, text: string): boolean {
    return attempt(() => {
      window[this.area].setItem(key, text);
      return true;
    }, false);
  }

  writeJson(key: string, value: unknown): boolean {
    return this.write(key, JSON.stringify(value));
  }

  remove(key: string): void {
    attempt(() => window[this.area].removeItem(key), undefined);
  }
}

function attempt<T>(action: () => T, fallback: T): T {
  try {
    return action();
  } catch {
    return fallback;
  }
}

export const localStore = new SafeStorage("localStorage");
export const sessionStore = new SafeStorage("sessionStorage");
