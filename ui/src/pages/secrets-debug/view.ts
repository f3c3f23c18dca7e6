import { html, nothing } from "lit-html";
import { button } from "../../components/controls";
import { pageFrame, section } from "../../components/page-frame";

/** Named by the id of its button. */
export type Tool = "sec-set" | "sec-list" | "sec-del" | "preprocess-run" | "expand-run" | "dump-run";
export type Results = Partial<Record<Tool, string>>;

interface Panel {
  title: string;
  hint?: string;
  boxes?: unknown;
  tool: Tool;
  label: string;
}

const textBox = (id: string, placeholder: string, type = "text") =>
  html`<input id=${id} class="grow" type=${type} placeholder=${placeholder} aria-label=${placeholder} autocomplete="off" />`;

const textArea = (id: string, placeholder: string) =>
  html`<textarea id=${id} class="grow" rows="3" placeholder=${placeholder} aria-label=${placeholder}></textarea>`;

const PANELS: Panel[] = [
  {
    title: "1. Add a secret",
    boxes: [textBox("sec-name", "NAME (e.g. STRIPE_KEY)"), textBox("sec-value", "value", "password")],
    tool: "sec-set",
    label: "Set",
  },
  { title: "2. List secrets", tool: "sec-list", label: "List" },
  { title: "3. Delete a secret", boxes: textBox("sec-del-name", "NAME to delete"), tool: "sec-del", label: "Delete" },
  {
    title: "4. Preprocess a message (in the page)",
    hint: "Type a message with $NAME references. See the rewritten version below.",
    boxes: textArea("preprocess-input", "e.g. Use $STRIPE_KEY to test the API"),
    tool: "preprocess-run",
    label: "Preprocess",
  },
  {
    title: "5. Expand placeholders (on the desktop)",
    hint: "Type a string with <<secret:NAME>> placeholders. The desktop expands them to the real values.",
    boxes: textArea("expand-input", "e.g. export TOKEN=<<secret:stripe_key>>"),
    tool: "expand-run",
    label: "Expand",
  },
  { title: "6. Raw vault dump (debug only)", tool: "dump-run", label: "Dump" },
];

export function secretsDebugView(results: Results, run: (tool: Tool) => void, back: () => void) {
  const panel = ({ title, hint, boxes, tool, label }: Panel) =>
    section(
      title,
      html`
        ${hint ? html`<p class="muted small">${hint}</p>` : nothing}
        <div class="row">${boxes}${button(label, () => run(tool), { id: tool })}</div>
        <pre id="${tool.replace("-run", "")}-result" class="result code-block" ?hidden=${!results[tool]}
        >${results[tool]}</pre>
      `,
    );
  return pageFrame(
    {
      title: "🔑 Secrets Vault — Debug (rc53 v0)",
      className: "secrets-debug",
      width: "narrow",
      back: { onClick: back },
    },
    html`${PANELS.map(panel)}<div>${button("← Back to dashboard", back, { id: "back" })}</div>`,
  );
}
