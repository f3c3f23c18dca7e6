// What the application tells the user through the web UI alone. It keeps each notice until a page of the web UI takes
// it, so that one that came while the chat was shown, or before the window existed, is seen on the user's return.

import { invoke, listen } from "./shell";

interface Notice {
  event: string;
  payload: unknown;
}

const handlers = new Map<string, (payload: never) => void>();

/** `handler` hears each notice of `event` once. Set before `takeNotices`. */
export function onNotice<T>(event: string, handler: (payload: T) => void): void {
  handlers.set(event, handler);
}

/** Takes the notices that wait, now and whenever the application says that there are more. */
export function takeNotices(): void {
  listen("tw:notices-waiting", () => void take()).catch((error) =>
    console.warn("[notices] cannot hear of notices:", error),
  );
  void take();
}

async function take(): Promise<void> {
  let notices: Notice[];
  try {
    notices = await invoke<Notice[]>("tw_take_notices");
  } catch (error) {
    console.warn("[notices] could not take the notices:", error);
    return;
  }
  for (const { event, payload } of notices) {
    try {
      handlers.get(event)?.(payload as never);
    } catch (error) {
      console.error("[notices] could not show", event, error);
    }
  }
}
