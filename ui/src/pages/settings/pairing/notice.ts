// Tells of every phone that pairs with this desktop, on whatever page of the web UI is shown or is shown next, so that a
// pairing that nobody asked for is seen and undone.

import { toast } from "../../../components/toast";
import { errorText } from "../../../core/errors";
import { onNotice } from "../../../core/notices";
import { invoke } from "../../../core/shell";
import { shortFingerprint } from "./model";

interface NewPairing {
  device_id: string;
  device_name: string;
  /** Of the phone's key, as the registry holds it. */
  fingerprint: string;
}

export function tellOfNewPairings(): void {
  onNotice<NewPairing>("pairing:paired", (pairing) => void tell(pairing));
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
