// The marketplace, each account's modules, runs of their tools, and the maker's downloads of local modules.

import { readFileSync } from "node:fs";
import { packModule } from "../../modules/package.mjs";
import { checkBody, found, HttpError, Reply } from "../http.mjs";
import { OFFERS } from "../modules/tools.mjs";
import { DEMO, FREE } from "../users.mjs";

const CATALOG = JSON.parse(readFileSync(new URL("../../../resources/modules-catalog.json", import.meta.url)));

// A tool's `run` is a function, so it drops out of every answer.
const MODULES = Object.entries(OFFERS).map(([module_id, { tools, instructions, ...figures }]) => {
  const { id, minTwVersion, ...texts } = CATALOG.find((entry) => entry.id === module_id);
  const { name, description, icon, version } = texts;
  return {
    module_id,
    ...texts,
    ...figures,
    client_manifest: { name, description, icon, version, instructions, tools },
  };
});

const ORDERS = {
  recent: () => 0,
  alphabetical: (a, b) => a.name.localeCompare(b.name),
  top_rated: (a, b) => (b.rating ?? 0) - (a.rating ?? 0),
};

const FITS = {
  string: (value, field) => typeof value === "string" && (field.enum?.includes(value) ?? true),
  integer: (value, field) => Number.isInteger(value) && FITS.number(value, field),
  number: (value, { minimum = -Infinity, maximum = Infinity }) =>
    typeof value === "number" && value >= minimum && value <= maximum,
  boolean: (value) => typeof value === "boolean",
};

const moduleOf = (id) =>
  found(
    MODULES.find((module) => module.module_id === id),
    `module ${id}`,
  );

/** The inputs with their defaults filled in. A field left empty counts as not given. */
function checkInputs(inputs, { properties, required }) {
  const values = Object.entries(properties).map(([key, field]) => {
    const value = (inputs[key] === "" ? undefined : inputs[key]) ?? field.default;
    if (value === undefined ? required.includes(key) : !FITS[field.type](value, field)) {
      throw new HttpError(422, `${key}: missing or invalid`);
    }
    return [key, value];
  });
  return Object.fromEntries(values);
}

export default function modules({ route }) {
  const installation = () => ({ installed_at: new Date().toISOString(), last_used_at: null });
  const installed = {
    [DEMO.id]: new Map(["buzz-forge", "crest-bundle"].map((id) => [id, installation()])),
    [FREE.id]: new Map(),
  };
  let runs = 0;

  function categories() {
    const names = [...new Set(MODULES.map(({ category }) => category))].sort();
    const count = (name) => MODULES.filter(({ category }) => category === name).length;
    return { categories: names.map((name) => ({ id: name.toLowerCase(), name, count: count(name) })) };
  }
  route("GET /v1/categories", categories, { anonymous: true });

  route("GET /v1/marketplace/modules", ({ user, query: { category, sort = "top_rated" } }) => {
    if (!Object.hasOwn(ORDERS, sort)) throw new HttpError(422, `sort: unknown order ${sort}`);
    const listed = MODULES.filter((module) => !category || module.category.toLowerCase() === category.toLowerCase());
    const marked = listed.map((module) => ({ ...module, installed: installed[user.id].has(module.module_id) }));
    return { modules: marked.sort(ORDERS[sort]) };
  });

  route("GET /v1/modules/installed", ({ user }) => ({
    modules: [...installed[user.id]].map(([id, times]) => ({ ...moduleOf(id), ...times })),
  }));

  route("POST /v1/modules/install", ({ user, body }) => {
    const { module_id } = moduleOf(checkBody(body, { module_id: "string" }).module_id);
    if (installed[user.id].has(module_id)) throw new HttpError(409, `${module_id} is already installed`);
    installed[user.id].set(module_id, installation());
    return { module_id, installed: true };
  });

  route("POST /v1/modules/uninstall", ({ user, body }) => {
    const { module_id } = checkBody(body, { module_id: "string" });
    if (!installed[user.id].delete(module_id)) throw new HttpError(404, `${module_id} is not installed`);
    return { module_id, installed: false };
  });

  route("POST /v1/modules/:id/run", ({ user, params: { id }, body }) => {
    checkBody(body, { tool: "string", inputs: "object", surface: "string" });
    const times = found(installed[user.id].get(id), `installed module ${id}`);
    const tool = found(
      OFFERS[id].tools.find(({ name }) => name === body.tool),
      `tool ${body.tool}`,
    );
    const outputs = tool.run(checkInputs(body.inputs, tool.form_schema));
    times.last_used_at = new Date().toISOString();
    return { outputs, duration_ms: 12, module_id: id, tool: tool.name, run_id: `run-${++runs}` };
  });

  function download({ params }) {
    const [, id, version] = found(/^([a-z0-9_-]+)-([0-9.]+)\.tar\.gz$/.exec(params.file), "package");
    return new Reply(200, packModule(id, version), { "Content-Type": "application/gzip" });
  }
  route("GET /downloads/modules/:file", download, { anonymous: true });
}
