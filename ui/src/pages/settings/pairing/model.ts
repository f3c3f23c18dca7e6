import { shortDateTime } from "../model";

export interface PairingStatus {
  registered: boolean;
  instance_id: string;
  active_session_count: number;
  paired_device_count: number;
  drop_folder: string;
  /** Why the identity file cannot be read, while that keeps the desktop from registering. */
  identity_damage?: string;
  /** Why the saved drop folder could not be read, until one is saved again. */
  drop_folder_damage?: string;
}

export interface PairedDevice {
  device_id: string;
  device_name: string;
  /** The registry's fingerprint of the phone's key; from another registry, perhaps the key itself. */
  phone_pubkey_b64: string;
  paired_at_unix: number;
  last_seen_at_unix: number;
}

export interface ListedPhone extends PairedDevice {
  fingerprint: string;
}

export interface Pairing {
  status: PairingStatus;
  phones: ListedPhone[];
}

/** A dash for a time that is not known. */
export function pairingTime(seconds: number): string {
  const time = new Date(seconds * 1000);
  return seconds && !Number.isNaN(time.getTime()) ? shortDateTime(time) : "—";
}

/** "xxxx-xxxx-xxxx": the start of the key's SHA-256 digest, which is what a fingerprint already is. */
export async function shortFingerprint(keyOrFingerprint: string): Promise<string> {
  const grouped = (digits: string) => [0, 4, 8].map((start) => digits.slice(start, start + 4)).join("-");
  if (/^[0-9a-f]{16}$/i.test(keyOrFingerprint)) return grouped(keyOrFingerprint);

  const key = decodeBase64(keyOrFingerprint);
  if (!key) return "(invalid)";
  if (!globalThis.crypto?.subtle) return "(no-webcrypto)";
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", key));
  return grouped(Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join(""));
}

function decodeBase64(text: string) {
  try {
    return Uint8Array.from(atob(text), (character) => character.charCodeAt(0));
  } catch {
    return undefined;
  }
}
