// The modules of the user's account in the cloud.

import { errorText } from "../../core/errors";
import { invoke } from "../../core/shell";
import { toast } from "../toast";
import { type CloudModule, listIn } from "./records";

const CHANGES = {
  install: { command: "tw_install_module", failure: "Install failed" },
  uninstall: { command: "tw_uninstall_module", failure: "Uninstall failed" },
};

export async function listAccountModules(): Promise<CloudModule[]> {
  return listIn<CloudModule>(await invoke("tw_list_installed_modules"), "modules", "installed");
}

/** Tells whether it worked, and shows a toast when it did not. */
export async function changeAccountModule(change: keyof typeof CHANGES, moduleId: string): Promise<boolean> {
  const { command, failure } = CHANGES[change];
  try {
    await invoke(command, { moduleId });
    return true;
  } catch (error) {
    toast(`${failure}: ${errorText(error)}`);
    return false;
  }
}
