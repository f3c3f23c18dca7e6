// From the request to end until the process is gone, at the worst moment: the gateway runs, a long poll is open, a
// heartbeat and a pairing wait for the cloud, and a peer of the pairing server has stalled.

import { once } from "node:events";
import { connect } from "node:net";
import { Phone } from "../../standins/phone/phone.mjs";
import { launch } from "../../tests/e2e/support/app.mjs";

export const title = "exit, with every background service running";
export const unit = "ms";
export const limit = { fixed: 1000 };

const HEARTBEAT = "PUT /v1/users/me/desktops/:id/heartbeat";
const PAIRING = "POST /v1/users/me/desktops/:id/paired-devices";

export async function measure(t) {
  const app = await launch(t, { signedIn: true });
  await app.invoke("tw_register_desktop_self", { frontendFingerprint: "" });
  for (const target of [HEARTBEAT, PAIRING]) app.cloud.stall(target);
  await app.restart();
  await app.invoke("start_gateway_after_login");

  const port = await app.until(() => app.stderr.match(/:(\d+) \(PID/)?.[1]);
  const stalled = connect(port, "127.0.0.1").on("error", () => {});
  stalled.write("GET /pair");
  // As the pairing panel does while it is on the screen: the server refuses phones otherwise.
  await app.invoke("tw_hold_pairing_open");
  new Phone().pair(`http://127.0.0.1:${port}`).catch(() => {});
  await app.until(() => [HEARTBEAT, PAIRING].every((target) => app.cloud.requestsTo(target).length > 0));
  await app.until(() => app.stderr.includes("cursor seeded"));

  const start = performance.now();
  app.process.kill();
  await once(app.process.child, "exit");
  return { value: performance.now() - start };
}
