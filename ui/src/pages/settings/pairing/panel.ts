import { toast } from "../../../components/toast";
import { errorText } from "../../../core/errors";
import { LOADING, load } from "../../../core/loadable";
import type { Scope } from "../../../core/scope";
import { invoke } from "../../../core/shell";
import { createView } from "../../../core/view";
import { type PairedDevice, type Pairing, type PairingStatus, shortFingerprint } from "./model";
import { pairingQrCode } from "./qr-code";
import { type PairingActions, type PairingState, pairingView } from "./view";
import "./style.css";

const REFRESH_MS = 5000;

export function mountPairingPanel(container: HTMLElement, scope: Scope): void {
  const state: PairingState = { pairing: LOADING, busy: new Set(), advancedOpen: false };
  const actions: PairingActions = { reload, register, replaceIdentity, saveFolder, revoke, toggleQr, unregister };
  const redraw = createView(scope, container, () => pairingView(state, actions));
  const latest = scope.latest();
  let loading = false;

  void reload();
  scope.setInterval(() => {
    if (!loading) void reload();
  }, REFRESH_MS);

  async function reload(): Promise<void> {
    // Phones may pair while this panel is on the screen, and for a few minutes after.
    invoke("tw_hold_pairing_open").catch((error) => console.warn("[pairing] could not open pairing:", error));
    loading = true;
    state.pairing = await latest(load(fetchPairing()));
    loading = false;
    // All three belong to a registration that has ended.
    if (state.pairing.status === "ready" && !state.pairing.value.status.registered) {
      Object.assign(state, { qr: undefined, typedFolder: undefined, advancedOpen: false });
    }
    redraw();
  }

  /** Runs `call` while the button `key` shows that it is busy, and reports how it went. */
  async function act(key: string, texts: { done: string; failed: string }, call: () => Promise<unknown>) {
    state.busy.add(key);
    redraw();
    try {
      await call();
      toast(texts.done, { kind: "success" });
      await reload();
    } catch (error) {
      toast(`${texts.failed}: ${errorText(error)}`, { kind: "error" });
    }
    state.busy.delete(key);
    redraw();
  }

  function register(): Promise<void> {
    const done = "Registered. Open the mobile app on the same account to pair.";
    return act("register", { done, failed: "Could not register" }, () =>
      invoke("tw_register_desktop_self", { frontendFingerprint: "" }),
    );
  }

  async function replaceIdentity(): Promise<void> {
    if (!confirm("Make a new pairing identity? Phones paired with this desktop before must pair again.")) return;
    const done = "Made a new pairing identity and registered it. Phones paired before must pair again.";
    await act("replace", { done, failed: "Could not make and register a new identity" }, () =>
      invoke("tw_replace_pairing_identity"),
    );
  }

  function saveFolder(typed: string): Promise<void> {
    return act("save", { done: "Drop folder updated", failed: "Could not save drop folder" }, async () => {
      const saved = await invoke<string>("tw_set_drop_folder", { folder: typed.trim() });
      if (state.pairing.status === "ready") state.pairing.value.status.drop_folder = saved;
      // Unless the user has typed on meanwhile.
      if ((state.typedFolder ?? typed) === typed) state.typedFolder = undefined;
    });
  }

  function revoke(deviceId: string): Promise<void> {
    return act(deviceId, { done: "Phone revoked", failed: "Could not revoke phone" }, () =>
      invoke("tw_revoke_device", { deviceId }),
    );
  }

  async function unregister(): Promise<void> {
    if (!confirm("Unregister this desktop? All paired phones will be revoked.")) return;
    await act("unregister", { done: "Unregistered", failed: "Could not unregister" }, () =>
      invoke("tw_unregister_desktop"),
    );
  }

  async function toggleQr(): Promise<void> {
    const wasShown = state.qr?.status === "ready";
    state.qr = wasShown ? undefined : LOADING;
    redraw();
    if (wasShown) return;
    state.qr = await load(buildQrCode());
    redraw();
  }
}

async function fetchPairing(): Promise<Pairing> {
  const status = await invoke<PairingStatus>("tw_get_pairing_status");
  const devices = status.registered ? await invoke<PairedDevice[]>("tw_paired_devices").catch(() => []) : [];
  const phones = devices.map(async (device) => ({
    ...device,
    fingerprint: await shortFingerprint(device.phone_pubkey_b64).catch(() => "…"),
  }));
  return { status, phones: await Promise.all(phones) };
}

async function buildQrCode(): Promise<string> {
  const { instance_id } = await invoke<PairingStatus>("tw_get_pairing_status");
  if (!instance_id) throw new Error("not registered");
  return pairingQrCode(instance_id);
}
