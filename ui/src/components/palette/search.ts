import type { PaletteItem } from "../../core/page";

const MAX_RESULTS = 60;

type Searchable = Pick<PaletteItem, "label" | "keywords">;

/** The items that match, best first; equal matches keep their order. A blank query matches all. */
export function search<Item extends Searchable>(items: readonly Item[], query: string): Item[] {
  const wanted = query.trim().toLowerCase();
  return items
    .map((item) => ({ item, score: wanted ? score(item, wanted) : 1 }))
    .filter(({ score }) => score > 0)
    .sort((a, b) => b.score - a.score)
    .slice(0, MAX_RESULTS)
    .map(({ item }) => item);
}

function score(item: Searchable, query: string): number {
  const label = item.label.toLowerCase();
  const position = label.indexOf(query);
  if (label === query) return 1000;
  if (position === 0) return 500;
  if (position > 0) return " :/".includes(label.charAt(position - 1)) ? 300 : 150;
  if (item.keywords.join(" ").toLowerCase().includes(query)) return 100;
  return isSubsequence([...query], label) ? 30 : 0;
}

function isSubsequence(wanted: string[], text: string): boolean {
  let found = 0;
  for (const character of text) {
    if (character === wanted[found]) found++;
  }
  return found === wanted.length;
}
