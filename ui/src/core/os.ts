export type OperatingSystem = "windows" | "mac" | "linux";

export function detectOs(userAgent = globalThis.navigator?.userAgent ?? ""): OperatingSystem {
  if (/windows/i.test(userAgent)) return "windows";
  return /mac/i.test(userAgent) ? "mac" : "linux";
}

/** The system that Tidewell runs on, as texts name it. */
export const OS_NAME = { windows: "Windows", mac: "macOS", linux: "Linux" }[detectOs()];
