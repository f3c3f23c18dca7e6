import { bridgeInvoke } from "./invoke";

type ModuleRecord = { id?: string } | null;

const installedModules = new Map<string, ModuleRecord>();

export function isModuleInstalled(id: string): boolean {
  return installedModules.has(id);
}

/** The second word of a module command's name is the module's id: `tw_voice_transcribe` belongs to `voice`. */
export function invokeModule<T>(command: string, params?: object): Promise<T> {
  return bridgeInvoke<T>("tw_module_call", { id: command.split("_")[1] ?? "", command, params: params ?? {} });
}

/** Keeps the map of installed modules current, and passes the module events on as window events. */
export function watchModules(onChange: () => void): void {
  const listen = window.__TIDEWELL__?.event?.listen;
  if (!listen) return;
  // This also runs on pages that have no rights at all. There the map just stays empty.
  const ignore = () => {};

  const follow = (name: string, apply: (id: string, record: ModuleRecord) => void) =>
    listen<ModuleRecord>(name, ({ payload }) => {
      if (!payload?.id) return;
      apply(payload.id, payload);
      window.dispatchEvent(new CustomEvent(name, { detail: payload }));
      onChange();
    }).catch(ignore);
  follow("tw:module-installed", (id, record) => installedModules.set(id, record));
  follow("tw:module-uninstalled", (id) => installedModules.delete(id));

  bridgeInvoke<ModuleRecord[]>("tw_module_list", {}).then((list) => {
    for (const record of Array.isArray(list) ? list : []) {
      if (record?.id) installedModules.set(record.id, record);
    }
    onChange();
  }, ignore);
}
