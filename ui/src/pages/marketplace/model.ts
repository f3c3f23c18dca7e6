import { type CloudModule, listIn } from "../../components/modules/records";

export interface Category {
  id: string;
  name: string;
  count?: number;
}

export interface ListingEntry extends CloudModule {
  installed?: boolean;
  installed_version?: string | null;
  publisher?: string;
  author?: string;
  categories?: string[];
  tags?: string[];
  rating?: number | null;
  avg_rating?: number | null;
  download_count?: number | null;
  installs?: number | null;
}

export const SORT_ORDERS = [
  { id: "top_rated", label: "Top Rated" },
  { id: "recent", label: "Recently Added" },
  { id: "alphabetical", label: "A → Z" },
] as const;

export type SortOrder = (typeof SORT_ORDERS)[number]["id"];

const MOST_STARS = 5;

export function categoriesIn(answer: unknown): Category[] {
  return listIn<Partial<Category> & { slug?: string }>(answer, "categories").map(({ id, slug, name, count }) => ({
    id: String(id ?? slug ?? name ?? ""),
    name: name || id || slug || "Unknown",
    count,
  }));
}

/** Why the listing is the built-in one, if it is. */
export function noticeIn(answer: unknown): string | undefined {
  const { source, message } = (answer ?? {}) as { source?: string; message?: string };
  return source === "bundled" ? message : undefined;
}

/** Five symbols and the figure, such as "★★★½☆ 3.5"; undefined for what is no number. */
export function ratingText(rating: unknown): string | undefined {
  if (typeof rating !== "number" || !Number.isFinite(rating)) return undefined;
  const held = Math.min(MOST_STARS, Math.max(0, rating));
  const stars = "★".repeat(Math.floor(held)) + (held % 1 >= 0.5 ? "½" : "");
  return `${stars.padEnd(MOST_STARS, "☆")} ${held.toFixed(1)}`;
}
