import assert from "node:assert/strict";
import { test } from "node:test";
import { initialShell, silenceAdvice, unseenChunks } from "../src/pages/terminal/model";

test("the shell is the requested one, else the stored one, else the system's own", () => {
  assert.equal(initialShell("linux", "tw-terminal", "zsh"), "tw-terminal");
  assert.equal(initialShell("linux", "cmd", "zsh"), "zsh");
  assert.equal(initialShell("linux", undefined, "tw-terminal"), "bash");
  assert.equal(initialShell("windows", undefined, "zsh"), "cmd");
});

test("a recording without words is explained by its measurements", () => {
  const rejected = { peakAmplitude: 0.5, vadStats: { speechFrames: 0, totalFrames: 9 } };
  const cases: [Parameters<typeof silenceAdvice>[0], string][] = [
    [{ peakAmplitude: 0 }, "Mic captured silence"],
    [{ peakAmplitude: 0.009 }, "Mic level very low"],
    [rejected, "Mic picked up audio"],
    [{ rms: 0.12345 }, "(no speech detected — rms 0.123, peak ?)"],
    [undefined, "(no speech detected)"],
  ];
  for (const [measured, advice] of cases) assert.equal(silenceAdvice(measured).slice(0, advice.length), advice);
});

test("output that was written already, or that comes out of order, is not written again", () => {
  const chunks = [3, 4, 2, 4, 6, 5].map((seq) => ({ seq, data: `${seq}` }));
  assert.deepEqual(
    unseenChunks(chunks, 3).map(({ data }) => data),
    ["4", "6"],
  );
  assert.deepEqual(unseenChunks(chunks, 9), []);
});
