// The usage quota, and the chat answers that draw on it.

import { randomUUID } from "node:crypto";
import { HttpError } from "../http.mjs";
import { DEMO, FREE } from "../users.mjs";

const countTokens = (text) => Math.ceil(text.length / 4);

function lastUserMessage(body) {
  if (typeof body?.model !== "string" || !Array.isArray(body.messages)) {
    throw new HttpError(422, "model and messages are required");
  }
  const content = body.messages.findLast((message) => message?.role === "user")?.content;
  if (typeof content !== "string") throw new HttpError(422, "messages holds no text from the user");
  return content;
}

export default function usage({ route, users }) {
  const quotas = new Map([
    [DEMO.id, { used: 1_240_000, limit: 5_000_000, messages: [] }],
    [FREE.id, { used: 620, limit: 2_000, messages: [] }],
  ]);

  route("GET /v1/usage/quota", ({ user }) => quotas.get(user.id));

  route("POST /v1/chat/completions", ({ user, body }) => {
    const question = lastUserMessage(body);
    const quota = quotas.get(user.id);
    if (quota.limit > 0 && quota.used >= quota.limit) throw new HttpError(429, "the quota is used up");
    const content = `This is the cloud stand-in, answering as ${body.model}. You said: ${question}`;
    const tokens = countTokens(question) + countTokens(content);
    quota.used += tokens;
    return {
      id: randomUUID(),
      model: body.model,
      choices: [{ index: 0, message: { role: "assistant", content }, finish_reason: "stop" }],
      usage: { total_tokens: tokens },
    };
  });

  return {
    /** Changes any of `used`, `limit` and `messages`. */
    setQuota(email, changes) {
      Object.assign(quotas.get(users.get(email).id), changes);
    },
  };
}
