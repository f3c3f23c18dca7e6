// Runs in a script world of its own, in the top frame only. The page can neither see the message handler nor touch
// this code, so the origin stamped here is that of the document which made the call.

import { CALL, EVENT, READY, REJECTED, REPLY, receive, send } from "./channel";

interface RelayWorld {
  webkit: { messageHandlers: { tidewell: { postMessage(message: string): Promise<string> } } };
  /** Called by the window. `origins` is a list separated by spaces. */
  deliverEvent(origins: string, event: string, payload: string): void;
}

const world = self as unknown as RelayWorld;
const handler = world.webkit.messageHandlers.tidewell;

receive(CALL, (number, call) => {
  handler.postMessage(`${self.origin}\n${call}`).then(
    (reply) => send(REPLY, number, reply),
    (error) => send(REPLY, number, REJECTED, JSON.stringify(String(error))),
  );
});

world.deliverEvent = (origins, event, payload) => {
  if (origins.split(" ").includes(self.origin)) send(EVENT, event, payload);
};

send(READY);
