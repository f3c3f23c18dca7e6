// Measures the figures named on the command line, or all. A file in figures/ exports
//   title, unit    what is measured
//   limit          { times: N } the baseline, { above: N } the baseline, or { fixed: N } with no baseline
//   measure(t)     resolves to { value, baseline }; `t` serves `launch` and `Sandbox.create` as a test would

import { readdirSync } from "node:fs";

const FIGURES = new URL("figures/", import.meta.url);

const known = readdirSync(FIGURES).map((file) => file.replace(/\.mjs$/, ""));
const chosen = process.argv.length > 2 ? process.argv.slice(2) : known;
if (!chosen.every((name) => known.includes(name))) {
  console.error(`usage: scripts/bench [${known.join(" | ")}]...`);
  process.exit(2);
}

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
  if (!(value <= most)) process.exitCode = 1;
}
