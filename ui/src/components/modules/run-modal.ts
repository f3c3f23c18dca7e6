// The dialog that runs a cloud module's tool, in its variants for the Modules menu and for the dashboard.

import { html, nothing } from "lit-html";
import { keyed } from "lit-html/directives/keyed.js";
import { load } from "../../core/loadable";
import type { Scope } from "../../core/scope";
import { invoke } from "../../core/shell";
import { onSubmit } from "../../core/view";
import { button } from "../controls";
import { type Modal, modalHeader, openModal } from "../modal";
import { toast } from "../toast";
import { instructionsOf } from "./card";
import { formField, type Variant } from "./fields";
import { helpMetaOf, openModuleHelp } from "./help";
import {
  type CloudModule,
  findTool,
  moduleDescription,
  moduleIcon,
  moduleId,
  moduleName,
  type Tool,
  toolName,
  toolsOf,
} from "./records";
import { type Run, resultPanel } from "./result";
import { readFormInputs, schemaToFields } from "./schema";
import "./run-modal.css";

const DEFAULT_SURFACE = "tidewell";
/** What the backdrop and the buttons that close the modal carry. */
const CLOSES = { action: "modal-close" };
const CLOSE_BUTTON = { closeIcon: "×", closeData: CLOSES };

/** A tool's form and the outcome of its latest run. */
interface ToolForm {
  readonly module: CloudModule;
  readonly variant: Variant;
  readonly surface: string;
  tool: Tool;
  run?: Run;
}

const open: Partial<Record<Variant, Modal>> = {};

/** Offers all of the module's tools. The modal closes with `owner` at the latest. */
export function openModuleModal(
  owner: Scope,
  module: CloudModule,
  options: { surface?: string; toolName?: string } = {},
): void {
  const { surface = DEFAULT_SURFACE } = options;
  const tools = toolsOf(module);
  console.log(`[tidewell] openModuleModal: moduleId=${moduleId(module)}, tools=${tools.length}, surface=${surface}`);
  const tool = findTool(module, options.toolName);
  if (!tool) {
    show(owner, "menu", module, (modal) => noToolsView(module, modal));
    return;
  }
  const form: ToolForm = { module, variant: "menu", surface, tool };
  const several = tools.length > 1;
  const subject = several ? html`<span class="tw-modal-tool-picker-label muted">Choose a tool</span>` : toolName(tool);
  show(owner, "menu", module, (modal) => [
    modalHeader(html`${moduleName(module)} · ${subject}`, modal.close, CLOSE_BUTTON),
    several ? toolPicker(form, modal) : nothing,
    keyed(form.tool, toolBody(form, modal)),
  ]);
}

/** Runs one tool. The modal closes with `owner` at the latest. */
export function openDashboardRunModal(owner: Scope, module: CloudModule, options: { toolName?: string } = {}): void {
  const name = moduleName(module);
  const tool = findTool(module, options.toolName);
  if (!tool) {
    toast(`${name} has no tools to run.`);
    return;
  }
  const form: ToolForm = { module, variant: "dashboard", surface: DEFAULT_SURFACE, tool };
  const helpButton = (modal: Modal) =>
    html`<button
    type="button"
    class="tw-modal-help-btn button-small"
    data-action="module-help"
    data-module-id=${moduleId(module)}
    aria-label="Help for ${name}"
    title="Show usage help"
    @click=${() => openModuleHelp(modal.scope, moduleId(module), helpMetaOf(module))}
  >❔ Help</button>`;
  show(owner, "dashboard", module, (modal) => [
    modalHeader(`${name} · ${toolName(tool)}`, modal.close, {
      ...CLOSE_BUTTON,
      actions: helpButton(modal),
      actionsClassName: "tw-modal-header-actions",
    }),
    toolBody(form, modal),
  ]);
}

function show(owner: Scope, variant: Variant, module: CloudModule, content: (modal: Modal) => unknown): void {
  open[variant]?.close();
  const modal = openModal(owner, {
    label: moduleName(module),
    className: "tw-modal-panel",
    overlayClassName: "tw-modal",
    closeOnBackdrop: true,
    closeOnEscape: false,
    backdrop: { className: "tw-modal-backdrop", data: CLOSES },
    content,
  });
  open[variant] = modal;
  modal.element.querySelector<HTMLElement>("form :is(input, select, textarea)")?.focus();
}

function toolPicker(form: ToolForm, modal: Modal) {
  const pick = (tool: Tool) => {
    if (tool === form.tool) return;
    form.tool = tool;
    form.run = undefined;
    modal.redraw();
  };
  const row = (tool: Tool) => html`
    <button
      type="button"
      class="tw-modal-tool-row ${tool === form.tool ? "is-active" : ""}"
      data-tool-name=${toolName(tool)}
      aria-pressed=${tool === form.tool}
      @click=${() => pick(tool)}
    >
      <span class="tw-modal-tool-row-name">${toolName(tool)}</span>
      ${tool.description ? html`<span class="tw-modal-tool-row-desc muted small">${tool.description}</span>` : nothing}
    </button>
  `;
  return html`<div class="tw-modal-tool-picker" role="group" aria-label="Choose a tool">${toolsOf(form.module).map(row)}</div>`;
}

function toolBody(form: ToolForm, modal: Modal) {
  const { module, variant, tool } = form;
  const fields = schemaToFields(tool.form_schema);
  return html`
    <div class="tw-modal-tool-body stack" data-tool-body>
      ${fields.length > 0 && tool.description ? html`<p class="tw-modal-tool-desc">${tool.description}</p>` : nothing}
      ${instructionsOf(module, "tw-modal-instructions")}
      <form
        class="tw-modal-form form"
        data-module=${moduleId(module)}
        data-tool=${toolName(tool)}
        @submit=${onSubmit((values) => submit(form, values, modal))}
      >
        ${fields.map((field) => formField(field, variant))}
        ${fields.length === 0 ? html`<p class="tw-modal-empty">${tool.description || "No inputs needed."}</p>` : nothing}
        <div class="modal-actions">
          ${button("Cancel", modal.close, { data: CLOSES })}<button type="submit" class="primary-button">Run</button>
        </div>
      </form>
      ${resultPanel(form.run, variant, modal.close)}
    </div>
  `;
}

async function submit(form: ToolForm, values: FormData, modal: Modal): Promise<void> {
  const present = (run: Run) => {
    form.run = run;
    modal.redraw();
    modal.element.querySelector(".tw-modal-tool-body > :last-child")?.scrollIntoView({ block: "nearest" });
  };
  const { inputs, broken } = readFormInputs(values, schemaToFields(form.tool.form_schema));
  if (broken.length > 0) {
    const labels = broken.map(({ label }) => label).join(", ");
    return present({ status: "failed", error: `Invalid number: ${labels}. Use a numeric value (e.g. 42, 3.14).` });
  }

  const running: Run = { status: "running" };
  present(running);
  const request = { moduleId: moduleId(form.module), tool: toolName(form.tool), inputs, surface: form.surface };
  const outcome = await load(
    invoke<{ outputs?: unknown } | null>("tw_run_module", request).then((answer) => answer?.outputs),
  );
  // A later run, or another tool, may have taken the panel meanwhile.
  if (form.run === running) present(outcome);
}

function noToolsView(module: CloudModule, { close }: Modal) {
  const version = module.client_manifest?.version;
  const title = html`
    <span class="tw-modules-menu-icon" aria-hidden="true">${moduleIcon(module)}</span> ${moduleName(module)}
    ${version ? html`<span class="tw-modules-menu-sub muted small">v${version}</span>` : nothing}
  `;
  return html`
    ${modalHeader(title, close, CLOSE_BUTTON)}
    <div class="tw-modal-info stack">
      ${module.category ? html`<div class="row"><span class="muted">Category</span>${module.category}</div>` : nothing}
      <div>${moduleDescription(module) || "No description provided."}</div>
      <p class="notice">
        This module has no runnable tools registered. Use the <strong>launchpad</strong> → "Your Tools" →
        <strong>Run</strong> button to use it, or visit Settings → Modules to manage installed modules.
      </p>
    </div>
    <div class="modal-actions">${button("OK", close, { kind: "primary", data: CLOSES })}</div>
  `;
}
