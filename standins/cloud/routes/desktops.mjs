// The registry of desktops, and of the phones paired with them.

import { checkBody, found, HttpError, Reply } from "../http.mjs";
import { DEMO } from "../users.mjs";

const DESKTOP = "/v1/users/me/desktops/:id";

const unixNow = () => Math.floor(Date.now() / 1000);

export default function desktops({ route, users }) {
  const all = new Map();

  function desktopOf({ user, params }) {
    const desktop = all.get(params.id);
    return found(desktop?.owner === user.id ? desktop : undefined, "desktop");
  }

  route(`PUT ${DESKTOP}`, ({ user, params, body }) => {
    checkBody(body, { endpoint_kind: "string", fingerprint: "string", instance_name: "string", public_key: "string" });
    const desktop = all.get(params.id) ?? { id: params.id, owner: user.id, mobile_drop_folder: "", paired_devices: [] };
    if (desktop.owner !== user.id) throw new HttpError(409, "this desktop belongs to another account");
    all.set(params.id, desktop);
    return Object.assign(desktop, body);
  });

  route(`DELETE ${DESKTOP}`, (request) => {
    all.delete(desktopOf(request).id);
  });

  route(`PUT ${DESKTOP}/heartbeat`, (request) => {
    Object.assign(desktopOf(request), checkBody(request.body, { endpoint: "string?", endpoint_kind: "string" }));
  });

  route(`PUT ${DESKTOP}/drop-folder`, (request) =>
    Object.assign(desktopOf(request), checkBody(request.body, { mobile_drop_folder: "string" })),
  );

  route(`GET ${DESKTOP}/paired-devices`, (request) => ({ paired_devices: desktopOf(request).paired_devices }));

  route(`POST ${DESKTOP}/paired-devices`, (request) => {
    const shape = { device_id: "string", device_name: "string", device_pubkey_fp: "string" };
    const { device_pubkey_fp, ...names } = checkBody(request.body, shape);
    const device = { ...names, phone_pubkey_fp: device_pubkey_fp, paired_at: unixNow(), last_seen_at: unixNow() };
    desktopOf(request).paired_devices.push(device);
    return new Reply(201, device);
  });

  route(`DELETE ${DESKTOP}/paired-devices/:device`, (request) => {
    const devices = desktopOf(request).paired_devices;
    const device = devices.find(({ device_id }) => device_id === request.params.device);
    devices.splice(devices.indexOf(found(device, "device")), 1);
  });

  return {
    /** The account's registered desktops, each with its `paired_devices`. */
    desktops: (email = DEMO.email) => [...all.values()].filter(({ owner }) => owner === users.get(email).id),
  };
}
