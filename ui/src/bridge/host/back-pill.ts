import { attach, HOVER_BACKGROUND, styled } from "./elements";
import { describeError, invokePaths, sendOnce } from "./invoke";
import { showToast } from "./toast";

const LABEL = "Back to Tidewell dashboard";
const BACKGROUND = "rgba(20, 20, 24, 0.85)";
const STYLE = `
  position: fixed; top: 12px; left: 12px; z-index: 2147483647; display: inline-flex; align-items: center; gap: 6px;
  padding: 8px 14px; border-radius: 999px; background: ${BACKGROUND}; color: #f5f5f7;
  font: 600 13px/1 system-ui, -apple-system, "Segoe UI", sans-serif; cursor: pointer;
  box-shadow: 0 4px 14px rgba(0,0,0,0.35); backdrop-filter: blur(6px); -webkit-backdrop-filter: blur(6px);
  user-select: none; -webkit-user-select: none; transition: transform .15s ease, background .15s ease`;

let pill: HTMLElement | undefined;

export function ensureBackPill(): void {
  pill ??= createPill();
  attach(pill);
}

function createPill(): HTMLElement {
  const element = Object.assign(styled("div", STYLE), { id: "__tw-back-overlay", title: LABEL, tabIndex: 0 });
  element.setAttribute("role", "button");
  element.setAttribute("aria-label", LABEL);
  element.append(styled("span", "font-size: 15px; line-height: 1", "←"), styled("span", "", "Dashboard"));

  const look = (background: string, transform: string) => Object.assign(element.style, { background, transform });
  element.addEventListener("mouseenter", () => look(HOVER_BACKGROUND, "translateY(-1px)"));
  element.addEventListener("mouseleave", () => look(BACKGROUND, ""));
  element.addEventListener("click", backToDashboard);
  element.addEventListener("keydown", ({ key }) => {
    if (key === "Enter" || key === " ") element.click();
  });
  return element;
}

async function backToDashboard(): Promise<void> {
  const paths = invokePaths();
  const [preferred] = paths;
  if (!preferred) {
    const lines = [
      "[tw-bridge] no Tidewell invoke found.",
      `__TIDEWELL__ = ${typeof window.__TIDEWELL__}`,
      `__TIDEWELL_INTERNALS__ = ${typeof window.__TIDEWELL_INTERNALS__}`,
      `host = ${location.host}`,
    ];
    showToast(lines.join("\n"), "error");
    return;
  }

  showToast(`[tw-bridge] click → ${preferred.label}`, "info");
  try {
    const { path, answer } = sendOnce(paths, "vavorodo_back_to_dashboard");
    await answer;
    showToast(`[tw-bridge] OK via ${path === preferred ? "" : "fallback "}${path.label}`, "ok");
  } catch (error) {
    showToast(`[tw-bridge] ALL invoke paths failed.\nFirst error: ${describeError(error)}`, "error");
  }
}
