// Runs in a script world of its own, in the top frame only. The page can neither see the window's end of the channel
// nor touch this code. On WebKitGTK the origin stamped here is that of the document which made the call; the Chromium
// window takes it from the browser's record of this script world instead.

import { CALL, EVENT, READY, REJECTED, REPLY, RESOLVED, receive, send, splitFirstLine } from "./channel";

interface RelayWorld {
  /** WebKitGTK's message handler. */
  webkit?: { messageHandlers: { tidewell: { postMessage(message: string): Promise<never> } } };
  /** The Chromium window's binding, which answers through `deliverReply`. */
  tidewell?(message: string): void;
  /** Called by the Chromium window with the first line of `call`'s message and the answer. */
  deliverReply(number: string, answer: string): void;
  /** Called by the window. `origins` is a list separated by spaces. */
  deliverEvent(origins: string, event: string, payload: string): void;
}

const world = self as unknown as RelayWorld;
const handler = world.webkit?.messageHandlers.tidewell;

receive(CALL, (number, call) => {
  // The arguments are JSON on one line, so a line break before the last one belongs to the command's name, which the
  // window would cut there, taking the rest for the arguments. No command has such a name, and none is allowed.
  const lastBreak = call.lastIndexOf("\n");
  if (call.indexOf("\n") !== lastBreak) {
    send(REPLY, number, REJECTED, JSON.stringify(`Command ${call.slice(0, lastBreak)} not allowed by ACL`));
    return;
  }
  if (!handler) {
    world.tidewell?.(`${number}\n${call}`);
    return;
  }
  // The window gives every answer as the message of a rejection. Any other message is the web view's own.
  handler.postMessage(`${self.origin}\n${call}`).catch(({ message }: Error) => {
    if ([RESOLVED, REJECTED].includes(splitFirstLine(message)[0])) send(REPLY, number, message);
    else send(REPLY, number, REJECTED, JSON.stringify(message));
  });
});

world.deliverReply = (number, answer) => send(REPLY, number, answer);

world.deliverEvent = (origins, event, payload) => {
  if (origins.split(" ").includes(self.origin)) send(EVENT, event, payload);
};

send(READY);
