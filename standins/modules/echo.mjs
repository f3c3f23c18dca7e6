#!/usr/bin/env node
// A stand-in for any other module's program. It answers with its version and the parameters that it was given.

import { readFileSync } from "node:fs";
import { json } from "node:stream/consumers";

const { version } = JSON.parse(readFileSync(new URL("../installer.json", import.meta.url)));
const { params } = await json(process.stdin);
console.log(JSON.stringify({ ok: true, result: { version, params } }));
