import qrcode from "qrcode-generator";

export const QR_SIZE = 240;
const MARGIN_MODULES = 1;
const SMALLEST_VERSION = 0;

/** The code that identifies this desktop to the phone, as a PNG data URL. */
export function pairingQrCode(instanceId: string): string {
  const code = qrcode(SMALLEST_VERSION, "M");
  code.addData(JSON.stringify({ v: 1, kind: "tw-desktop", instance_id: instanceId }));
  code.make();

  const canvas = Object.assign(document.createElement("canvas"), { width: QR_SIZE, height: QR_SIZE });
  const pen = canvas.getContext("2d");
  if (!pen) throw new Error("no canvas to draw on");
  pen.fillStyle = "white";
  pen.fillRect(0, 0, QR_SIZE, QR_SIZE);

  pen.fillStyle = "black";
  const count = code.getModuleCount();
  // On whole pixels, or the modules' edges would blur.
  const edge = (index: number) => Math.round(((index + MARGIN_MODULES) * QR_SIZE) / (count + 2 * MARGIN_MODULES));
  for (let row = 0; row < count; row++) {
    for (let column = 0; column < count; column++) {
      if (!code.isDark(row, column)) continue;
      pen.fillRect(edge(column), edge(row), edge(column + 1) - edge(column), edge(row + 1) - edge(row));
    }
  }
  return canvas.toDataURL("image/png");
}
