// Plain-language help for a module or a page.

import { html, nothing } from "lit-html";
import type { Scope } from "../core/scope";
import { button, iconButton } from "./controls";
import { type Modal, openModal } from "./modal";
import "./help-overlay.css";

export interface HelpCommand {
  cmd: string;
  desc: string;
}

export interface HelpEntry {
  whoFor: string;
  whyUseIt: string;
  whatItDoes: string;
  windowsUI: { surface: string; steps: string[] }[];
  examples: string[];
  terminal?: HelpCommand[];
  chat?: HelpCommand[];
  troubleshooting: { problem: string; fix: string }[];
}

export interface HelpMeta {
  name: string;
  icon: string;
  version: string;
  publisher: string;
}

interface TableWording {
  heading: string;
  tag: string;
  columns: [string, string];
}

export interface HelpWording {
  examples: string;
  chat: TableWording;
}

const TERMINAL: TableWording = {
  heading: "⌨️ Command-line reference",
  tag: "for power users",
  columns: ["Command", "What it does"],
};

const USUAL_WORDING: HelpWording = {
  examples: "💡 Example things to ask Nimbra",
  chat: { ...TERMINAL, heading: "💬 Slash commands in Nimbra Chat" },
};

// Marks what closes the help.
const CLOSES = { close: "1" };

let current: Modal | undefined;

export function closeHelp(): void {
  current?.close();
}

/** Replaces any help that is open, and returns the overlay. It closes with `owner` at the latest. */
export function openHelp(owner: Scope, help: HelpMeta & HelpEntry, wording: Partial<HelpWording> = {}): HTMLElement {
  closeHelp();
  current = openModal(owner, {
    label: `Help for ${help.name}`,
    className: "mhelp-panel modal-wide",
    overlayClassName: "mhelp-overlay",
    closeOnBackdrop: true,
    backdrop: { className: "mhelp-backdrop", data: CLOSES },
    content: ({ close }) => html`
      <header class="mhelp-header">
        <span class="mhelp-icon" aria-hidden="true">${help.icon}</span>
        <div class="grow">
          <h1 class="mhelp-title">${help.name}</h1>
          <p class="mhelp-subtitle">${help.whatItDoes}</p>
        </div>
        ${iconButton("✕", "Close help", close, { className: "mhelp-close modal-close", data: CLOSES })}
      </header>
      <div class="mhelp-body" tabindex="0">${sections(help, { ...USUAL_WORDING, ...wording })}</div>
      <footer class="mhelp-footer">
        <span class="mhelp-meta grow muted small">v${help.version} · ${help.publisher}</span>
        ${button("Got it", close, { kind: "primary", className: "mhelp-ok", data: CLOSES })}
      </footer>
    `,
  });
  return current.element;
}

function sections(help: HelpEntry, wording: HelpWording) {
  const surfaces = help.windowsUI.map(
    ({ surface, steps }) => html`
      <div class="mhelp-subsection">
        <h3 class="mhelp-h3">${surface}</h3>
        <ol class="mhelp-steps">${steps.map((step) => html`<li>${step}</li>`)}</ol>
      </div>
    `,
  );
  const examples = help.examples.map((text) => html`<li><span class="mhelp-example-prompt">${text}</span></li>`);
  const problems = help.troubleshooting.map(
    ({ problem, fix }) => html`<dt class="mhelp-ts-q">${problem}</dt><dd class="mhelp-ts-a">${fix}</dd>`,
  );
  return [
    intro(help),
    sectionOf(surfaces, "🖥️ Using it in Tidewell", surfaces),
    sectionOf(examples, wording.examples, html`<ul class="mhelp-examples">${examples}</ul>`),
    commandTable(help.terminal ?? [], TERMINAL),
    commandTable(help.chat ?? [], wording.chat),
    sectionOf(problems, "🔧 If something goes wrong", html`<dl class="mhelp-ts">${problems}</dl>`),
  ];
}

function intro({ whoFor, whyUseIt }: HelpEntry) {
  if (!whoFor && !whyUseIt) return nothing;
  const line = (name: string, label: string, text: string) =>
    text
      ? html`<div class="mhelp-intro-${name}"><span class="mhelp-intro-label">${label}</span> ${text}</div>`
      : nothing;
  return html`
    <section class="mhelp-section mhelp-intro notice">
      ${line("who", "Who's it for:", whoFor)} ${line("why", "Why you'd use it:", whyUseIt)}
    </section>
  `;
}

/** Left out when there are no `items`. */
function sectionOf(items: unknown[], heading: unknown, body: unknown) {
  if (items.length === 0) return nothing;
  return html`<section class="mhelp-section"><h2 class="mhelp-h2">${heading}</h2>${body}</section>`;
}

function commandTable(commands: HelpCommand[], { heading, tag, columns }: TableWording) {
  const rows = commands.map(
    ({ cmd, desc }) => html`<tr><td><code class="mhelp-cmd">${cmd}</code></td><td>${desc}</td></tr>`,
  );
  return sectionOf(
    rows,
    html`${heading} <span class="mhelp-tag badge">${tag}</span>`,
    html`
      <table class="mhelp-cmd-table">
        <thead><tr>${columns.map((column) => html`<th>${column}</th>`)}</tr></thead>
        <tbody>${rows}</tbody>
      </table>
    `,
  );
}
