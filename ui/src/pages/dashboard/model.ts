import { type CloudModule, moduleId } from "../../components/modules/records";
import { tierWord } from "../../core/format";

export interface UserInfo {
  name?: string | null;
  email?: string | null;
  tier?: string;
}

export interface Quota {
  used?: number;
  /** 0 or absent when the account has none. */
  limit?: number;
}

export interface Account {
  /** Empty when the user is not known. */
  displayName: string;
  /** Empty when neither answer named one: an account that the cloud did not describe is not taken for a free one. */
  tier: string;
  used: number;
  limit: number;
}

/** Each answer may be missing: the dashboard is the way to everything else, so it shows whatever the cloud does. */
export function accountOf(user?: UserInfo, tier?: { tier?: string }, quota?: Quota): Account {
  return {
    displayName: user?.name || user?.email || "",
    tier: tier?.tier || tierWord(user?.tier),
    used: quota?.used ?? 0,
    limit: quota?.limit ?? 0,
  };
}

export function salutation(hour: number): string {
  if (hour < 12) return "Good morning";
  return hour < 18 ? "Good afternoon" : "Good evening";
}

export function firstName(displayName: string): string {
  return displayName.trim().split(/\s+/)[0] || "friend";
}

const FEATURED_IDS = ["tabula-lens", "buzz-forge", "crest-bundle", "firecrawl"];

/** The featured modules that the listing has, filled up with others of it. */
export function featuredModules(listing: CloudModule[]): CloudModule[] {
  const featured = FEATURED_IDS.flatMap((id) => listing.find((module) => moduleId(module) === id) ?? []);
  return [...new Set([...featured, ...listing])].slice(0, FEATURED_IDS.length);
}
