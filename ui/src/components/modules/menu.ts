// The drop-down list of the user's modules.

import { html, nothing, render } from "lit-html";
import type { Scope } from "../../core/scope";
import { pushLayer } from "../layer";
import { toast } from "../toast";
import { helpMetaOf, openModuleHelp } from "./help";
import { describeMenuItem, listMenuModules, type MenuItem } from "./menu-items";
import { type CloudModule, moduleIcon, moduleId, moduleName } from "./records";
import { openModuleModal } from "./run-modal";
import "./menu.css";

const GAP = 4;
const WINDOW_MARGIN = 8;
const LEAST_ROOM_BELOW = 200;
const LEAST_ROOM_ABOVE = 240;

interface MenuActions {
  run(module: CloudModule): void;
  help(module: CloudModule): void;
}

/** Makes `trigger` open and close the menu. The menu, and whatever it opens, closes with `owner` at the latest. */
export function attachModulesMenu(owner: Scope, trigger: HTMLElement, { surface }: { surface?: string } = {}): void {
  let menu: Scope | undefined;
  const actions: MenuActions = {
    run(module) {
      console.log(`[tidewell] modules-menu click: moduleId=${moduleId(module)}`);
      menu?.close();
      openModuleModal(owner, module, { surface });
    },
    help(module) {
      menu?.close();
      openModuleHelp(owner, moduleId(module), helpMetaOf(module));
    },
  };

  trigger.dataset.modulesMenuTrigger = "1";
  trigger.setAttribute("aria-haspopup", "menu");
  owner.on(trigger, "click", (event) => {
    event.preventDefault();
    event.stopPropagation();
    if (menu && !menu.closed) return menu.close();
    menu = owner.child();
    openMenu(menu, trigger, actions);
  });
}

async function openMenu(scope: Scope, trigger: HTMLElement, actions: MenuActions): Promise<void> {
  const items = await scope.guard(listMenuModules());
  if (items.length === 0) {
    toast("No modules installed yet. Visit Settings → Modules.");
    return scope.close();
  }
  const menu = document.createElement("div");
  menu.className = "tw-modules-menu";
  menu.setAttribute("role", "menu");
  render(
    items.map((item) => menuRow(item, actions)),
    menu,
  );
  trigger.after(menu);
  scope.onClose(() => menu.remove());
  place(menu, trigger.getBoundingClientRect());

  const close = () => scope.close();
  const closeUnlessWithin =
    (...elements: HTMLElement[]) =>
    (event: Event) => {
      if (!elements.some((element) => event.composedPath().includes(element))) close();
    };
  pushLayer(scope, menu, close);
  scope.on(document, "click", closeUnlessWithin(menu, trigger), { capture: true });
  scope.on(window, "scroll", closeUnlessWithin(menu), { capture: true });
  scope.on(window, "resize", close);
}

function place(menu: HTMLElement, trigger: DOMRect): void {
  const { style } = menu;
  const px = (length: number) => `${length}px`;
  if (trigger.left + menu.offsetWidth > innerWidth - WINDOW_MARGIN) style.right = px(innerWidth - trigger.right);
  else style.left = px(trigger.left);

  const roomBelow = innerHeight - trigger.bottom - WINDOW_MARGIN;
  const above = roomBelow < LEAST_ROOM_BELOW && trigger.top > LEAST_ROOM_ABOVE;
  if (above) style.bottom = px(innerHeight - trigger.top + GAP);
  else style.top = px(trigger.bottom + GAP);
  style.setProperty("--room", px(above ? trigger.top - WINDOW_MARGIN : roomBelow));
}

function menuRow(item: MenuItem, { run, help }: MenuActions) {
  const { module } = item;
  const { subtitle, meta } = describeMenuItem(item);
  return html`
    <div class="tw-modules-menu-row" role="none">
      <button
        type="button"
        class="tw-modules-menu-item"
        role="menuitem"
        data-module-id=${moduleId(module)}
        @click=${() => run(module)}
      >
        <span class="tw-modules-menu-icon" aria-hidden="true">${moduleIcon(module)}</span>
        <span class="tw-modules-menu-name">${moduleName(module)}</span>
        <span class="tw-modules-menu-sub muted small">${subtitle}</span>
        ${meta ? html`<span class="tw-modules-menu-meta muted">${meta}</span>` : nothing}
      </button>
      <button
        type="button"
        class="tw-modules-menu-help icon-link"
        data-help-module-id=${moduleId(module)}
        aria-label="Help for ${moduleName(module)}"
        title="Show usage help"
        @click=${() => help(module)}
      >❔</button>
    </div>
  `;
}
