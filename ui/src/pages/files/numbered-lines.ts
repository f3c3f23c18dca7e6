import { html, render } from "lit-html";

const BLOCK_LINES = 200;

/** Blocks of lines are filled as they near the view: laying out half a million at once would freeze the window. */
export function numberedLines(content: string): HTMLElement {
  const lines = content.split(/\r?\n/);
  const view = Object.assign(document.createElement("div"), { className: "ln", tabIndex: 0 });
  const observer = new IntersectionObserver(
    (entries) => {
      for (const { target } of entries.filter((entry) => entry.isIntersecting)) {
        const block = target as HTMLElement;
        render(blockView(lines, Number(block.dataset.first)), block);
        observer.unobserve(block);
      }
    },
    { root: view, rootMargin: "100%" },
  );

  for (let first = 0; first < lines.length; first += BLOCK_LINES) {
    const block = view.appendChild(Object.assign(document.createElement("div"), { className: "ln-block" }));
    block.dataset.first = String(first);
    block.style.setProperty("--lines", String(Math.min(BLOCK_LINES, lines.length - first)));
    observer.observe(block);
  }
  return view;
}

function blockView(lines: string[], first: number) {
  const block = lines.slice(first, first + BLOCK_LINES);
  const numbers = block.map((_, index) => String(first + index + 1).padStart(String(lines.length).length));
  return html`
    <pre class="ln-num muted" aria-hidden="true">${numbers.join("\n")}</pre>
    <pre class="ln-text">${block.join("\n")}</pre>
  `;
}
