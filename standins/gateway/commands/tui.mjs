// `tui --local`: a chat on the standard streams, one message a line.

import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import { complete } from "../lib/provider.mjs";

const paint = (code, text) => `\x1b[${code}m${text}\x1b[0m`;

export async function run(args) {
  parseArgs({ args, options: { local: { type: "boolean" } } });
  console.log(paint(1, "Stand-in for the VavoRodo text interface"));
  console.log(paint(90, "Type a message, or /quit to leave."));

  const conversation = [];
  for await (const line of createInterface({ input: process.stdin })) {
    if (line.trim() === "/quit") process.exit(0);
    if (line.trim() === "") continue;
    try {
      const question = { role: "user", content: line };
      const { model, content } = await complete([...conversation, question], () => {});
      conversation.push(question, { role: "assistant", content });
      console.log(`${paint(32, `${model}:`)} ${content}`);
    } catch (error) {
      console.error(paint(31, error.message));
    }
  }
}
