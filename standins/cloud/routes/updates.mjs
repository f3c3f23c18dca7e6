// The release manifest and installers of the maker's web site, signed with a key that lives as long as the stand-in.

import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { found, Reply } from "../http.mjs";

/**
 * What each system is offered. The Linux file starts as a Debian package does, so that it is kept for the user; the
 * Windows one is no installer, and is refused before anything would run it.
 */
const PLATFORMS = {
  "windows-x86_64": { file: "setup.exe", mark: "" },
  "linux-x86_64": { file: "tidewell.deb", mark: "!<arch>\ndebian-binary   " },
};

const base64 = (...parts) => Buffer.concat(parts.map((part) => Buffer.from(part))).toString("base64");

/** Keys and signatures are files in the minisign format, each wrapped in Base64. */
export function createSigner() {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const keyId = randomBytes(8);
  const rawKey = Buffer.from(publicKey.export({ format: "jwk" }).x, "base64url");
  return {
    publicKey: base64(`untrusted comment: stand-in update key\n${base64("Ed", keyId, rawKey)}\n`),
    sign(content, comment) {
      const signature = sign(null, createHash("blake2b512").update(content).digest(), privateKey);
      const overComment = sign(null, Buffer.concat([signature, Buffer.from(comment)]), privateKey);
      return base64(
        `untrusted comment: stand-in signature\n${base64("ED", keyId, signature)}\n`,
        `trusted comment: ${comment}\n${base64(overComment)}\n`,
      );
    },
  };
}

export default function updates({ route, url }) {
  const signer = createSigner();
  const filler = Buffer.alloc(3 * 1024 * 1024, "A stand-in, not an installer. ");
  const packages = Object.fromEntries(
    Object.entries(PLATFORMS).map(([, { file, mark }]) => [file, Buffer.concat([Buffer.from(mark, "latin1"), filler])]),
  );
  let release = { version: "1.3.0", notes: "A release of the stand-in.\n- Nothing in it can be installed." };

  function manifest() {
    if (!release) return undefined;
    const { version, notes, signedVersion = version } = release;
    const download = ({ file }) => ({
      url: `${url}/downloads/${version}/${file}`,
      signature: signer.sign(packages[file], `version:${signedVersion}`),
    });
    const platforms = Object.entries(PLATFORMS).map(([name, platform]) => [name, download(platform)]);
    return { version, notes, platforms: Object.fromEntries(platforms) };
  }

  route("GET /downloads/latest.json", manifest, { anonymous: true });
  route(
    "GET /downloads/:version/:file",
    ({ params }) => {
      found(params.version === release?.version ? release : undefined, "release");
      const content = found(Object.hasOwn(packages, params.file) ? packages[params.file] : undefined, "package");
      return new Reply(200, content, { "Content-Length": content.length });
    },
    { anonymous: true },
  );

  return {
    updateKey: () => signer.publicKey,
    /** Replaces the newest release: `{ version, notes, signedVersion }`, or null for none. */
    publishRelease: (next) => {
      release = next;
    },
  };
}
