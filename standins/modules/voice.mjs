#!/usr/bin/env node
// A stand-in for the voice module's program. It records nothing, and its model is an empty file.

import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { homedir } from "node:os";
import { dirname, join } from "node:path";
import { json } from "node:stream/consumers";

const model = join(homedir(), ".cache", "tidewell-voice-standin", "model.bin");

function answer(action) {
  const loaded = existsSync(model);
  switch (action) {
    case "check":
      return { ok: true, result: { model_loaded: loaded, model_path: loaded ? model : null } };
    case "download_model":
      mkdirSync(dirname(model), { recursive: true });
      writeFileSync(model, "");
      return { ok: true, result: { model_path: model } };
    case "transcribe":
      if (!loaded) return { ok: false, error: `no whisper model at ${model}` };
      return { ok: true, result: { text: "This is the voice stand-in speaking." } };
    default:
      return { ok: false, error: `unknown action ${action}` };
  }
}

console.log(JSON.stringify(answer((await json(process.stdin)).action)));
