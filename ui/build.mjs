// node ui/build.mjs OUT       writes the web UI to OUT/web and the window's injected scripts to OUT/scripts
// node ui/build.mjs --serve   serves the web UI on localhost:1420, rebuilt at every reload

import { existsSync } from "node:fs";
import { readFile, rm, writeFile } from "node:fs/promises";
import { basename, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";
import { bundlerOptions, uiFolder } from "./options.mjs";

const DEVELOPMENT_PORT = 1420;
const INJECTED_SCRIPTS = ["api", "relay", "host-bridge"];

const source = (path) => fileURLToPath(new URL(path, uiFolder));
const pageOptions = { ...bundlerOptions, entryPoints: { index: source("src/main.ts") }, format: "esm" };
// One style sheet for all pages, in the order of the imports before the pages were split off: a page that is loaded
// later finds its rules there, and the rules cascade as they always did.
const styleOptions = {
  ...bundlerOptions,
  stdin: {
    contents: 'import "./src/theme/index.css"; import "./src/pages/later"; import "./src/main";',
    resolveDir: source("."),
    loader: "ts",
  },
  format: "esm",
};

async function buildStyles(assets) {
  const { outputFiles } = await esbuild.build({
    ...styleOptions,
    outdir: assets,
    entryNames: "index-[hash]",
    minify: true,
    write: false,
  });
  const sheet = outputFiles.find(({ path }) => path.endsWith(".css"));
  await writeFile(sheet.path, sheet.contents);
  return basename(sheet.path);
}

async function buildPage(folder) {
  await rm(folder, { recursive: true, force: true });
  const assets = join(folder, "assets");
  const { metafile } = await esbuild.build({
    ...pageOptions,
    outdir: assets,
    entryNames: "[name]-[hash]",
    splitting: true,
    loader: { ".css": "empty" },
    minify: true,
    metafile: true,
  });
  const styles = await buildStyles(assets);
  const [script, { imports }] = Object.entries(metafile.outputs).find(([, output]) =>
    output.entryPoint?.endsWith("src/main.ts"),
  );
  // The chunks that the page's script imports, asked for beside it: otherwise each is a round trip before it can run.
  // As scripts, since WebKit keeps no preloaded module for the import when its memory cache is off.
  const chunks = imports
    .filter(({ kind }) => kind === "import-statement")
    .map(({ path }) => `<script type="module" crossorigin src="/assets/${basename(path)}"></script>`);
  const page = (await readFile(source("index.html"), "utf8"))
    .replace("index.js", basename(script))
    .replace("index.css", styles)
    .replace("<!-- chunks -->", chunks.join("\n    "));
  await writeFile(join(folder, "index.html"), page);
}

async function buildInjectedScripts(folder) {
  await esbuild.build({
    ...bundlerOptions,
    entryPoints: INJECTED_SCRIPTS.map((name) => source(`src/bridge/${name}.ts`)).filter(existsSync),
    outdir: folder,
    format: "iife",
    minify: true,
  });
}

async function serve() {
  // In one script, so that its style sheet holds every page's rules.
  const context = await esbuild.context({ ...pageOptions, outdir: source("assets"), sourcemap: true, write: false });
  await context.serve({ host: "localhost", port: DEVELOPMENT_PORT, servedir: source(".") });
  console.log(`Serving the web UI on http://localhost:${DEVELOPMENT_PORT}/`);
}

const [target] = process.argv.slice(2);
if (target === "--serve") {
  await serve();
} else if (target) {
  await Promise.all([buildPage(resolve(target, "web")), buildInjectedScripts(resolve(target, "scripts"))]);
} else {
  console.error("usage: node ui/build.mjs OUT | --serve");
  process.exitCode = 2;
}
