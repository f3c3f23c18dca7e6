// Tells of every phone that pairs with this desktop, whatever page is shown, so that a pairing that nobody asked for is
// seen and undone.

import { toast } from "../../../components/toast";
import { errorText } from "../../../core/errors";
import { invoke, listen } from "../../../core/shell";
import { shortFingerprint } from "./model";

interface NewPairing {
  device_id: string;
  device_name: string;
  /** Of the phone's key, as the registry holds it. */
  fingerprint: string;
}

export function tellOfNewPairings(): void {
  listen<NewPairing>("pairing:paired", ({ payload }) => void tell(payload)).catch((error) =>
    console.warn("[pairing] cannot hear of new pairings:", error),
  );
}

async function tell({ device_id: deviceId, device_name: name, fingerprint }: NewPairing): Promise<void> {
  const shown = await shortFingerprint(fingerprint);
  const remove = () =>
    invoke("tw_revoke_device", { deviceId }).then(
      () => toast(`Removed the phone “${name}”.`, { kind: "success" }),
      (error) => toast(`Could not remove the phone “${name}”: ${errorText(error)}`, { kind: "error" }),
    );
  toast(
    `A phone has paired with this desktop: “${name}”, key fingerprint ${shown}. If that was not you, remove it; ` +
      "Settings lists every paired phone under Mobile pairing.",
    { kind: "info", sticky: true, actionLabel: "Remove", action: remove },
  );
}
