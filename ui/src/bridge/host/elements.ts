export const HOVER_BACKGROUND = "rgba(40, 40, 48, 0.95)";

/** Styled through the object model: that looks the same on every page, and no content-security policy forbids it. */
export function styled<Tag extends keyof HTMLElementTagNameMap>(
  tag: Tag,
  style: string,
  text = "",
): HTMLElementTagNameMap[Tag] {
  const element = document.createElement(tag);
  element.style.cssText = style;
  element.textContent = text;
  return element;
}

/** Puts the element on the page unless it is there. */
export function attach(element: HTMLElement): void {
  if (!element.isConnected) (document.body ?? document.documentElement)?.append(element);
}
