import { html } from "lit-html";
import type { Chunk } from "../core/workflow-run";
import "./run-output.css";

const NEAR_END_PX = 80;

/** The lines of a workflow run, for an element of the class `run-output`. */
export function outputLines(chunks: Chunk[], className: string) {
  return chunks.map(
    ({ seq, stream, data }) => html`<div class="run-line ${className} stream-${stream}" data-seq=${seq}>${data}</div>`,
  );
}

/** Redraws, and keeps the end of the output in view unless the user has scrolled away from it. */
export function redrawFollowingOutput(container: HTMLElement, redraw: () => void): void {
  const output = container.querySelector(".run-output");
  const atEnd = !output || output.scrollHeight - output.scrollTop - output.clientHeight < NEAR_END_PX;
  redraw();
  const drawn = container.querySelector(".run-output");
  if (atEnd && drawn) drawn.scrollTop = drawn.scrollHeight;
}
