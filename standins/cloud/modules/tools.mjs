// The marketplace's modules and what their tools answer. Between them, the forms use every kind of field.

import { randomUUID } from "node:crypto";
import { HttpError } from "../http.mjs";

const form = (properties, required = []) => ({ type: "object", properties, required });
const longText = (title) => ({ type: "string", title, format: "long-text", minLength: 1, maxLength: 20_000 });

const draftPost = {
  name: "draft_post",
  description: "Drafts posts about a topic.",
  form_schema: form(
    {
      topic: { type: "string", title: "Topic", placeholder: "Our spring release", minLength: 3, maxLength: 80 },
      notes: { type: "string", title: "Notes", format: "textarea", description: "Facts that the posts must hold." },
      tone: { type: "string", title: "Tone", enum: ["friendly", "formal", "playful"], default: "friendly" },
      count: { type: "integer", title: "Number of posts", minimum: 1, maximum: 5, default: 2 },
      daring: { type: "number", title: "Daring", description: "From 0 to 1.", minimum: 0, maximum: 1, default: 0.5 },
      hashtags: { type: "boolean", title: "Add a hashtag", default: true },
    },
    ["topic"],
  ),
  run: ({ topic, tone, count, hashtags }) =>
    Array.from(
      { length: count },
      (_, n) => `${n + 1}. A ${tone} post about ${topic}.${hashtags ? " #standin" : ""}`,
    ).join("\n"),
};

const describeTable = {
  name: "describe_table",
  description: "Names a table's columns and counts its rows.",
  form_schema: form({ csv: longText("CSV text") }, ["csv"]),
  run({ csv }) {
    const [header, ...rows] = csv.trim().split(/\r?\n/);
    return `\`\`\`json\n${JSON.stringify({ columns: header.split(","), rows: rows.length }, null, 2)}\n\`\`\``;
  },
};

const countWords = {
  name: "count_words",
  description: "Counts the words and characters of a text.",
  form_schema: form({ text: longText("Text") }, ["text"]),
  run: ({ text }) => ({ words: text.split(/\s+/).filter(Boolean).length, characters: [...text].length }),
};

const changeCase = {
  name: "change_case",
  description: "Writes a text in upper or lower case.",
  form_schema: form(
    { text: { type: "string", title: "Text" }, to: { type: "string", title: "Case", enum: ["upper", "lower"] } },
    ["text", "to"],
  ),
  run: ({ text, to }) => (to === "upper" ? text.toUpperCase() : text.toLowerCase()),
};

const newId = {
  name: "new_id",
  description: "Makes a random identifier.",
  form_schema: form({}),
  run: () => randomUUID(),
};

const fetchPage = {
  name: "fetch_page",
  description: "Returns the readable text of a page.",
  form_schema: form({ url: { type: "string", title: "Address", placeholder: "https://example.com" } }, ["url"]),
  run: ({ url }) => `The stand-in fetches nothing. The text of ${url} would be here.`,
};

const reviewPatch = {
  name: "review_patch",
  description: "Comments on a patch.",
  form_schema: form({ patch: longText("Patch") }, ["patch"]),
  run() {
    throw new HttpError(501, "this tool is in private beta");
  },
};

const dictate = {
  name: "dictate",
  description: "Records speech and writes it down.",
  form_schema: form({}),
  run: () => ({ client_side: true, message: "Dictation needs your microphone: use the voice button in the chat." }),
};

/** By module id, newest first. Names and descriptions come from the shipped catalog. */
export const OFFERS = {
  "code-sounder": { tools: [reviewPatch], download_count: 0 },
  "voice-notes": { tools: [dictate], rating: 4.1, download_count: 860 },
  "buzz-forge": {
    tools: [draftPost],
    instructions: "Give a topic and choose a tone. Read each draft before you post it.",
    rating: 4.4,
    download_count: 2310,
  },
  firecrawl: { tools: [fetchPage], rating: 3.5, download_count: 1475 },
  "crest-bundle": { tools: [countWords, changeCase, newId], rating: 4.6, download_count: 3920 },
  "tabula-lens": {
    tools: [describeTable],
    instructions: "Paste a table whose first line names the columns.",
    rating: 4.8,
    download_count: 5204,
  },
};
