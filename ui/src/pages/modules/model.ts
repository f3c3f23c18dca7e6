import { SITE_URL } from "../../core/product";
import entries from "./catalog.json";

/** A module that runs on this machine, as the maker offers it. */
export interface CatalogEntry {
  id: string;
  icon: string;
  name: string;
  description: string;
  publisher: string;
  version: string;
  status: "available" | "coming_soon";
  /** Of its package. In the data file it may be relative to the maker's site. */
  downloadUrl?: string;
  /** Where the module shows up: "dashboard", or another place. */
  hookLocation?: string;
  tags: string[];
}

/** A module of the user's whose installer.json could not be read, so that it cannot run. */
export interface DamagedModule {
  /** Its folder's name, which is the id it was installed under. */
  id: string;
  install_dir: string;
  error: string;
}

export const VOICE_ID = "voice";

export const CATALOG: readonly CatalogEntry[] = (entries as CatalogEntry[]).map((entry) => ({
  ...entry,
  downloadUrl: entry.downloadUrl?.startsWith("/") ? SITE_URL + entry.downloadUrl : entry.downloadUrl,
}));
