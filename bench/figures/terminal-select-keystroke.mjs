// A keystroke in tw-terminal's form, in a select of 100,000 options, against one in a select of ten: what the screen
// shows is the same, so the cost should be too.

import { program, Sandbox } from "../../tests/e2e/support/sandbox.mjs";
import { Tmux } from "../../tests/e2e/support/tmux.mjs";
import { inTurns } from "../support.mjs";

export const title = "keystroke in a select of 100,000 options";
export const unit = "ms";
export const limit = { times: 2 };

const KEYSTROKES = 20;

async function openSelect(t, count) {
  const sandbox = await Sandbox.create(t);
  const { cloud } = sandbox;
  const session = { token: cloud.issueToken(), nimbra_base: cloud.url, email: "ann@example.org" };
  sandbox.write(".local/share/velmora/session.json", JSON.stringify(session));
  const options = Array.from({ length: count }, (_, i) => `option ${i}`);
  const form_schema = { type: "object", properties: { a: { type: "string", enum: options } } };
  const tools = [{ name: "pick", description: "", form_schema }];
  cloud.answer("GET /v1/modules/installed", 200, {
    modules: [{ module_id: "kit", name: "Kit", client_manifest: { tools } }],
  });
  const terminal = new Tmux(sandbox, `'${program("tw-terminal")}'; exec sleep 600`);
  await terminal.waitFor("Kit · pick");
  terminal.press("Enter");
  await terminal.waitFor(`option ${count - 1}▏`);
  let typed = "";
  /** Milliseconds from each key to the screen that shows it. */
  return async () => {
    const start = performance.now();
    for (let key = 0; key < KEYSTROKES; key++) {
      terminal.type("x");
      typed += "x";
      await terminal.waitFor(`▏${typed}]`);
    }
    terminal.press("BSpace", ...Array(KEYSTROKES - 1).fill("BSpace"));
    typed = "";
    await terminal.waitFor(`option ${count - 1}▏]`);
    return (performance.now() - start) / KEYSTROKES;
  };
}

export async function measure(t) {
  const many = await openSelect(t, 100_000);
  const few = await openSelect(t, 10);
  return inTurns(5, many, few);
}
