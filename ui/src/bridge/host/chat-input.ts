/** The chat page is not ours, so its input is guessed: the likeliest first. */
const SELECTORS = [
  "textarea[data-chat-input]",
  "#chat-input",
  'textarea[name="message"]',
  'textarea[placeholder*="message" i]',
  'div[contenteditable="true"][data-chat-input]',
  'div[contenteditable="true"][role="textbox"]',
  'div[contenteditable="true"]',
  'input[type="text"][data-chat-input]',
  'input[type="text"]',
];

export function findChatInput(): HTMLElement | undefined {
  for (const selector of SELECTORS) {
    const element = document.querySelector<HTMLElement>(selector);
    if (element) return element;
  }
  return undefined;
}

/** Appends the text as if it had been typed. False when the element takes no text. */
export function writeChatInput(element: HTMLElement | undefined, text: string): boolean {
  const isField = element instanceof HTMLTextAreaElement || element instanceof HTMLInputElement;
  if (isField) element.value = joined(element.value, text);
  else if (element?.isContentEditable) element.innerText = joined(element.innerText, text);
  else return false;

  element.dispatchEvent(new Event("input", { bubbles: true }));
  element.focus();
  // A field of a type such as "email" has no caret to move.
  if (isField && element.selectionStart !== null) element.selectionStart = element.value.length;
  return true;
}

function joined(old: string, text: string): string {
  return old === "" || old.endsWith(" ") ? old + text : `${old} ${text}`;
}
