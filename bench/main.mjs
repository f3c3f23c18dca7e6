// Measures the figures named on the command line, or all. A file in figures/ exports
//   title, unit    what is measured
//   limit          { times: N } the baseline, { above: N } the baseline, or { fixed: N } with no baseline
//   measure(t)     resolves to { value, baseline }; `t` serves `launch` and `Sandbox.create` as a test would
// With --try, each figure is measured in one round with its watches cut short, and a figure over its limit fails
// nothing: only one that cannot be measured does.

import { readdirSync } from "node:fs";
import { tryOnly } from "./support.mjs";

const FIGURES = new URL("figures/", import.meta.url);

const known = readdirSync(FIGURES).map((file) => file.replace(/\.mjs$/, ""));
const words = process.argv.slice(2);
const trying = words.includes("--try");
const named = words.filter((word) => word !== "--try");
const chosen = named.length > 0 ? named : known;
if (!chosen.every((name) => known.includes(name))) {
  console.error(`usage: scripts/bench [--try] [${known.join(" | ")}]...`);
  process.exit(2);
}
if (trying) tryOnly();

async function measured(figure) {
  const cleanUps = [];
  try {
    return await figure.measure({ after: (cleanUp) => cleanUps.unshift(cleanUp) });
  } finally {
    for (const cleanUp of cleanUps) await cleanUp();
  }
}

function allowed({ times, above, fixed }, baseline) {
  if (times !== undefined) return { most: baseline * times, rule: `${times} × baseline` };
  if (above !== undefined) return { most: baseline + above, rule: `baseline + ${above}` };
  return { most: fixed, rule: "fixed" };
}

function printRow(title, ...cells) {
  console.log(title.padEnd(44) + cells.map((cell) => cell.padStart(16)).join(""));
}

printRow("figure", "measured", "baseline", "at most", "rule");
for (const name of chosen) {
  const figure = await import(new URL(`${name}.mjs`, FIGURES));
  const { value, baseline } = await measured(figure);
  const { most, rule } = allowed(figure.limit, baseline);
  const shown = (number) => (number === undefined ? "-" : `${Number(number.toPrecision(3))} ${figure.unit}`);
  printRow(figure.title, ...[value, baseline, most].map(shown), rule, value <= most ? "ok" : "OVER");
  if (!Number.isFinite(value) || (!(value <= most) && !trying)) process.exitCode = 1;
}
