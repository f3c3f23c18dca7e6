// Pairs the stand-in phone by hand. The port is in the line "pairing HTTP server listening on …" that Tidewell and
// tidewell-pair write to standard error. Tidewell takes a pairing only while its Settings are open, and for five minutes
// after.

import { Phone } from "./phone.mjs";

const [port, name] = process.argv.slice(2);
if (!/^\d+$/.test(port ?? "")) {
  console.error("usage: node standins/phone/main.mjs PORT [NAME]");
  process.exit(2);
}

const phone = new Phone(name);
try {
  const { secret, expires_at } = await phone.pair(`http://127.0.0.1:${port}`);
  console.log(`This is a stand-in phone, paired as "${phone.name}" with the fingerprint ${phone.fingerprint}.`);
  console.log(`It opened a secret of ${secret.length} bytes, good until ${new Date(expires_at * 1000).toISOString()}.`);
} catch (error) {
  console.error(`The stand-in phone could not pair: ${error.cause?.message ?? error.message}`);
  process.exitCode = 1;
}
