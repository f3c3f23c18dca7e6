// Just enough of a window for the registry to mount pages outside a browser, and quiet logs.

export const ignore = () => {};
export const root = { children: [], setAttribute: ignore, replaceChildren: ignore } as unknown as HTMLElement;

Object.assign(console, { log: ignore, warn: ignore, error: ignore });
Object.assign(globalThis, {
  document: { createElement: () => ({ dataset: {} }) },
  window: { scrollTo: ignore, dispatchEvent: ignore },
  CustomEvent: Event,
});
