// A real drag of files onto the window, as a file manager makes it: from a window of `tw_test_drag_source` in the
// display's top left corner, moved by xdotool. Both backends take it from the display, WebKitGTK through GTK.

import { join } from "node:path";
import { ROOT } from "./sandbox.mjs";

/** The middle of the display, which the window covers. */
export const MIDDLE = { x: 800, y: 500 };

/** Drags `files` to `to`, a point of the display, drops them there, and waits for the drag to end. */
export async function dragFiles(app, files, to = MIDDLE) {
  const source = app.sandbox.start(join(ROOT, "build", "tests", "tw_test_drag_source"), files);
  await source.until(() => source.stdout.includes("shown"), "the drag's source");
  // The pauses give each side the time to answer the other's messages, as a hand's drag does.
  const path = `mousemove 50 50 mousedown 1 sleep 0.2 mousemove 70 70 sleep 0.2 mousemove 400 300 sleep 0.2
    mousemove ${to.x} ${to.y} sleep 0.5 mousemove ${to.x + 5} ${to.y + 5} sleep 0.5 mouseup 1`;
  await app.sandbox.run("xdotool", path.split(/\s+/));
  await source.until(() => source.stdout.includes("ended"), "the drag to end");
}

/** Where the display shows a point of the page, on WebKitGTK, whose window has no frame of its own. */
export function onDisplay(app, { x, y }) {
  return app.evaluate((point) => ({ x: Math.round(screenX + point.x), y: Math.round(screenY + point.y) }), { x, y });
}
