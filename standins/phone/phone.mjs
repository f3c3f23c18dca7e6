// A stand-in for TW Mobile: it pairs with a desktop and opens the sealed secret, with Node.js's own cryptography.

import {
  createDecipheriv,
  createHash,
  createPublicKey,
  diffieHellman,
  generateKeyPairSync,
  hkdfSync,
} from "node:crypto";

const KEY_LABEL = "tidewell-pairing-v01";
const NONCE_SIZE = 12;
const TAG_SIZE = 16;

export class Phone {
  #keys = generateKeyPairSync("x25519");

  constructor(name = "Stand-in phone") {
    this.name = name;
    this.publicKey = Buffer.from(this.#keys.publicKey.export({ format: "jwk" }).x, "base64url");
    /** As the desktop's list of phones shows it. */
    this.fingerprint = createHash("sha256").update(this.publicKey).digest("hex").match(/.{4}/g).slice(0, 3).join("-");
  }

  /** Pairs with the server at `url`, and returns its answer with the opened `secret`. */
  async pair(url) {
    const response = await fetch(`${url}/pair/initiate`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ phone_pubkey_b64: this.publicKey.toString("base64"), device_name: this.name }),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${response.status} ${answer.error}: ${answer.detail}`);
    return { ...answer, secret: this.#open(answer) };
  }

  #open({ session_id, ephemeral_pubkey_b64, encrypted_secret_b64 }) {
    const x = Buffer.from(ephemeral_pubkey_b64, "base64").toString("base64url");
    const publicKey = createPublicKey({ format: "jwk", key: { kty: "OKP", crv: "X25519", x } });
    const shared = diffieHellman({ privateKey: this.#keys.privateKey, publicKey });
    const key = Buffer.from(hkdfSync("sha256", shared, Buffer.from(session_id, "hex"), KEY_LABEL, 32));

    const box = Buffer.from(encrypted_secret_b64, "base64");
    const decipher = createDecipheriv("aes-256-gcm", key, box.subarray(0, NONCE_SIZE));
    decipher.setAuthTag(box.subarray(-TAG_SIZE));
    return Buffer.concat([decipher.update(box.subarray(NONCE_SIZE, -TAG_SIZE)), decipher.final()]);
  }
}
