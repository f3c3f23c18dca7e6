import assert from "node:assert/strict";
import { test } from "node:test";
import { ensureVoiceModel, voiceFailureNotice } from "../src/core/voice-model";

/** Puts a voice module without a model behind the page. */
function voiceModule(download: () => "saved" | "lost"): void {
  let loaded = false;
  const invoke = async (_: string, { command }: { command: string }) => {
    if (command === "tw_voice_download_model") loaded = download() === "saved";
    return { model_loaded: loaded, model_path: loaded ? "base.bin" : null };
  };
  Object.assign(globalThis, { window: { __TIDEWELL__: { core: { invoke } } } });
  Object.assign(console, { log() {}, error() {} });
}

test("the model is downloaded once", async () => {
  voiceModule(() => "saved");
  const progress: string[] = [];
  const outcome = await ensureVoiceModel((text) => progress.push(text));
  await ensureVoiceModel((text) => progress.push(text));
  assert.deepEqual(outcome, { ok: true, model_loaded: true, model_path: "base.bin" });
  assert.equal(voiceFailureNotice(outcome), null);
  assert.deepEqual(
    progress.map((text) => text.split(" ")[0]),
    ["Checking", "Downloading", "Whisper", "Checking", "Whisper"],
  );
});

test("a download that leaves no model is a failure", async () => {
  voiceModule(() => "lost");
  assert.equal(voiceFailureNotice(await ensureVoiceModel())?.title, "Voice model not found after download");
});

test("a failed download is explained by the first rule that fits", async () => {
  const cases = [
    ["module 'tw_voice_download_model' is not installed", "sidecar", "Open Settings → Modules"],
    ["status code 404", "http", "Retry download"],
    ["host refused the TLS session", "tls", "Retry download"],
    ["sha256 mismatch", "sha", "Retry download"],
    ["could not resolve", "dns", "Retry download"],
    ["no space left", "fs", "Retry download"],
    ["odd", "unknown", "Retry download"],
  ];
  for (const [error, reason, actionLabel] of cases) {
    voiceModule(() => {
      throw error;
    });
    const outcome = await ensureVoiceModel();
    assert.equal(!outcome.ok && outcome.reason, reason, error);
    assert.equal(voiceFailureNotice(outcome)?.actionLabel, actionLabel);
  }
});
