// Runs in a script world of its own, in the top frame only. The page can neither see the message handler nor touch
// this code, so the origin stamped here is that of the document which made the call.

import { CALL, EVENT, READY, REJECTED, REPLY, RESOLVED, receive, send, splitFirstLine } from "./channel";

interface RelayWorld {
  webkit: { messageHandlers: { tidewell: { postMessage(message: string): Promise<never> } } };
  /** Called by the window. `origins` is a list separated by spaces. */
  deliverEvent(origins: string, event: string, payload: string): void;
}

const world = self as unknown as RelayWorld;
const handler = world.webkit.messageHandlers.tidewell;

receive(CALL, (number, call) => {
  // The window gives every answer as the message of a rejection. Any other message is the web view's own.
  handler.postMessage(`${self.origin}\n${call}`).catch(({ message }: Error) => {
    if ([RESOLVED, REJECTED].includes(splitFirstLine(message)[0])) send(REPLY, number, message);
    else send(REPLY, number, REJECTED, JSON.stringify(message));
  });
});

world.deliverEvent = (origins, event, payload) => {
  if (origins.split(" ").includes(self.origin)) send(EVENT, event, payload);
};

send(READY);
