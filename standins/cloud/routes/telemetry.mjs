// Notice that a user saved or cleared a key of an outside provider.

import { checkBody, HttpError } from "../http.mjs";

const EVENTS = ["byok_key_saved", "byok_key_cleared"];

export default function telemetry({ route }) {
  route("POST /v1/telemetry/byok-event", ({ body }) => {
    const { event } = checkBody(body, { event: "string", provider_id: "string" });
    if (!EVENTS.includes(event)) throw new HttpError(422, `unknown event: ${event}`);
  });
}
