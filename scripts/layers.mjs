// Checks that the folders of src/ form no cycle, and that every include of src/ and tests/ names a folder that the
// including folder may use: its own, or one that src/CMakeLists.txt lets it link, directly or not.
// Usage: node scripts/layers.mjs

import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, sep } from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const src = join(root, "src");

/** `tw_library(<folder> <dependency>...)`, with the dependencies that are folders of src/. */
function readGraph() {
  const graph = new Map();
  for (const file of ["src/CMakeLists.txt", "src/shell/CMakeLists.txt"]) {
    const text = readFileSync(join(root, file), "utf8");
    for (const [, folder, rest] of text.matchAll(/tw_library\((\w+)([^)]*)\)/g)) {
      graph.set(
        folder,
        [...rest.matchAll(/\btw_(\w+)/g)].map(([, name]) => name),
      );
    }
  }
  // The windows are libraries of their own inside shell/, and shell/desktop chooses between them.
  graph.set("shell/gtk", ["shell"]);
  graph.set("shell/chromium", ["shell"]);
  graph.set("shell/desktop", ["shell/gtk", "shell/chromium"]);
  return graph;
}

function findCycle(graph) {
  const state = new Map();
  const visit = (folder, path) => {
    if (state.get(folder) === "done") return null;
    if (state.get(folder) === "open") return [...path.slice(path.indexOf(folder)), folder];
    state.set(folder, "open");
    for (const next of graph.get(folder) ?? []) {
      const cycle = visit(next, [...path, folder]);
      if (cycle) return cycle;
    }
    state.set(folder, "done");
    return null;
  };
  for (const folder of graph.keys()) {
    const cycle = visit(folder, []);
    if (cycle) return cycle;
  }
  return null;
}

function reachable(graph, folder) {
  const seen = new Set([folder]);
  const stack = [folder];
  while (stack.length > 0) {
    for (const next of graph.get(stack.pop()) ?? []) {
      if (seen.has(next)) continue;
      seen.add(next);
      stack.push(next);
    }
  }
  return seen;
}

function* sources(folder) {
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) yield* sources(path);
    else if (/\.(h|cpp)$/.test(name)) yield path;
  }
}

/** The library of a file under src/, or null for one that none holds. */
function libraryOf(path, graph) {
  const parts = relative(src, path).split(sep);
  if (parts[0] === "shell" && graph.has(`shell/${parts[1]}`)) return `shell/${parts[1]}`;
  return graph.has(parts[0]) ? parts[0] : null;
}

/** The library of an include, by its first one or two folders; null for one outside src/. */
function includedLibrary(include, graph) {
  const [first, second] = include.split("/");
  if (first === "shell" && graph.has(`shell/${second}`)) return `shell/${second}`;
  return graph.has(first) ? first : null;
}

function wrongIncludes(files, allowedFor, graph) {
  const wrong = [];
  for (const [file, allowed] of files.map((file) => [file, allowedFor(file)])) {
    if (!allowed) continue;
    for (const [, include] of readFileSync(file, "utf8").matchAll(/^\s*#\s*include\s+"([^"]+)"/gm)) {
      const target = includedLibrary(include, graph);
      if (target && !allowed.has(target)) wrong.push(`${relative(root, file)} includes ${include}`);
    }
  }
  return wrong;
}

const graph = readGraph();
const cycle = findCycle(graph);
if (cycle) {
  console.error(`The folders form a cycle: ${cycle.join(" → ")}`);
  process.exit(1);
}

const fromSources = wrongIncludes(
  [...sources(src)],
  (file) => {
    const library = libraryOf(file, graph);
    return library && reachable(graph, library);
  },
  graph,
);
// A folder's tests link its library and the support library, which uses net; those of shell/ also the browser's
// window, which is portable.
const support = reachable(graph, "net");
const alsoTested = { shell: "shell/chromium" };
const fromTests = wrongIncludes(
  [...sources(join(root, "tests"))],
  (file) => {
    const [folder] = relative(join(root, "tests"), file).split(sep);
    const extra = alsoTested[folder] ? reachable(graph, alsoTested[folder]) : [];
    return graph.has(folder) && new Set([...reachable(graph, folder), ...support, ...extra]);
  },
  graph,
);

const wrong = [...fromSources, ...fromTests];
if (wrong.length > 0) {
  console.error(`These includes point against the layers of src/CMakeLists.txt:\n  ${wrong.join("\n  ")}`);
  process.exit(1);
}
