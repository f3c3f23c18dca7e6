import assert from "node:assert/strict";
import { test } from "node:test";
import { describeMenuItem, mergeModules } from "../src/components/modules/menu-items";
import { formatModuleError, outputText } from "../src/components/modules/outcome";
import { readFormInputs, schemaToFields } from "../src/components/modules/schema";
import { featuredModules } from "../src/pages/dashboard/model";
import { ratingText } from "../src/pages/marketplace/model";

const fieldsOf = (properties: object) => schemaToFields({ type: "object", properties });

test("a schema's properties become fields, and what is not understood does no harm", () => {
  const fields = fieldsOf({
    choice: { type: "string", enum: ["a"], format: "textarea" },
    long: { type: "string", enum: [], format: "long-text" },
    nullable: { type: ["string", "null"], enum: ["a"] },
    either: { type: ["string", "integer"] },
    list: { type: "array" },
    skipped: null,
  });
  assert.deepEqual(
    fields.map(({ type }) => type),
    ["select", "textarea", "text", "number", "text"],
  );
  for (const schema of [null, [], { type: "array" }, { type: "object" }]) assert.deepEqual(schemaToFields(schema), []);
});

test("a filled form gives typed inputs", () => {
  const fields = fieldsOf({
    text: { type: "string", default: "unused" },
    cleared: { type: "integer", default: 10 },
    blank: { type: "number", default: "" },
    zero: { type: "number", default: 1 },
    huge: { type: "number" },
    unticked: { type: "boolean", default: true },
  });
  const form = new FormData();
  for (const [name, value] of Object.entries({ text: "", cleared: " ", blank: "", zero: "0", huge: "1e999" }))
    form.set(name, value);
  const { inputs, broken } = readFormInputs(form, fields);
  assert.deepEqual(inputs, { text: "", cleared: 10, zero: 0, huge: Infinity, unticked: false });
  assert.deepEqual(
    broken.map(({ name }) => name),
    ["huge"],
  );
});

test("an output is shown without its fence, and never as [object Object]", () => {
  const twoBlocks = "```\na\n```\n```\nb\n```";
  const cases: [unknown, string][] = [
    [" ```json \n{a: 1}\n```\n", "{a: 1}"],
    ["see\n```\nx\n```", "see\n```\nx\n```"],
    [twoBlocks, twoBlocks],
    [{ a: [1] }, '{\n  "a": [\n    1\n  ]\n}'],
    [{ client_side: true, message: "Here." }, "Here."],
    [0, "0"],
    [null, ""],
  ];
  for (const [outputs, text] of cases) assert.equal(outputText(outputs), text);
});

test("a failure gets its headline from the status, wherever that stands in the text", () => {
  const missing = formatModuleError('/v1/modules/fetch/run: HTTP 404: {"detail":"gone"}');
  assert.deepEqual([missing.status, missing.serverDetail, missing.action?.label], [404, "gone", "Install"]);
  const cases: [string, RegExp][] = [
    ["x: HTTP 418: tea\nonly", /^Nimbra returned 418\.$/],
    ["x: HTTP 507: null", /temporarily unavailable/],
    ["x: error sending request: refused", /^Could not reach/],
    ["not logged in", /^not logged in$/],
    ["", /^Something went wrong/],
  ];
  for (const [error, headline] of cases) assert.match(formatModuleError(error).headline, headline);
});

test("the menu lists a module once, whichever id it has on this machine", () => {
  const local = ["voice", "firecrawl", "ocr"].map((id) => ({ id, name: id, version: "2", hooks: [] }));
  const cloud = [
    { module_id: "voice-notes", description: "x".repeat(150), client_manifest: { version: "1", tools: [{ id: "a" }] } },
    { module_id: "firecrawl", client_manifest: { tools: [{ name: "a" }, {}] } },
  ];
  assert.deepEqual(mergeModules(cloud, local).map(describeMenuItem), [
    { subtitle: `${"x".repeat(97)}…`, meta: "v1 · 1 tool: a" },
    { subtitle: "2 tools: a, ?", meta: "" },
    { subtitle: "v2 · no tools — open in launchpad · (offline copy)", meta: "" },
  ]);
  assert.deepEqual(
    mergeModules(undefined, local).map(({ offline }) => offline),
    [false, false, false],
  );
});

test("a rating is held to five stars", () => {
  assert.deepEqual([3.5, 4.4, 7, -1, Number.NaN, null].map(ratingText), [
    "★★★½☆ 3.5",
    "★★★★☆ 4.4",
    "★★★★★ 5.0",
    "☆☆☆☆☆ 0.0",
    undefined,
    undefined,
  ]);
});

test("the featured modules come first, and others fill up to four", () => {
  const listing = ["a", "firecrawl", "b", "tabula-lens", "c"].map((id) => ({ id }));
  assert.deepEqual(
    featuredModules(listing).map(({ id }) => id),
    ["tabula-lens", "firecrawl", "a", "b"],
  );
});
