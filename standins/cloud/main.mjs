#!/usr/bin/env node
// Runs the cloud stand-in until it is interrupted: main.mjs [--port N]

import { parseArgs } from "node:util";
import { DEMO, FREE, startCloud } from "./server.mjs";

try {
  const { values } = parseArgs({ options: { port: { type: "string", default: "0" } } });
  const cloud = await startCloud({ port: Number(values.port) });
  // Scripts take the address from the end of the first line.
  console.log(`Cloud stand-in (not the real Nimbra service) listening on ${cloud.url}`);
  for (const { email, password, tier } of [DEMO, FREE]) {
    console.log(`  ${tier} account: ${email}, password "${password}"`);
  }
} catch (error) {
  console.error(`cloud stand-in: ${error.message}\nusage: main.mjs [--port N]`);
  process.exit(2);
}
