// `prose run FILE` and `prose compile FILE`. The stand-in's workflows are made of comments and three kinds of line:
//
//     input goal: "what to look at"
//     model: velmora-main
//     step: what a specialist does next
//
// A run asks no model: it announces the steps. A goal with "[wait]" in it makes the run stall after its first step,
// and one with "[fail]" makes it fail there.

import { readFileSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";

const STEP_MS = 300;
const GOAL = /^\s*input goal: "((?:[^"\\]|\\.)*)"$/ms;

function parse(file) {
  const text = readFileSync(file, "utf8");
  const workflow = { goal: GOAL.exec(text)?.[1].replace(/\\(.)/gs, "$1"), steps: [] };
  for (const line of text.replace(GOAL, "").split("\n")) {
    if (/^\s*(#|$)/.test(line)) continue;
    const [, key, value] = /^\s*(model|step):(.*)/.exec(line) ?? [];
    if (!key) throw new Error(`parse error in "${line.trim()}"`);
    if (key === "model") workflow.model = value.trim();
    else workflow.steps.push(value.trim());
  }
  return workflow;
}

async function perform({ goal = "", model, steps }) {
  console.log(`Stand-in workflow runtime, on ${model}`);
  console.log(`Goal: ${goal}`);
  for (const [index, step] of steps.entries()) {
    console.log(`[${index + 1}/${steps.length}] ${step}`);
    if (goal.includes("[fail]")) throw new Error("the step timed out");
    do await sleep(STEP_MS);
    while (goal.includes("[wait]"));
  }
}

export async function run([mode, file]) {
  if (!file || !["run", "compile"].includes(mode)) throw new Error("usage: prose <run|compile> FILE");
  const workflow = parse(file);
  if (mode === "run") await perform(workflow);
  else if (workflow.steps.length === 0) console.error("warning: the workflow has no steps");
}
