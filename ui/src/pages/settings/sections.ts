// What the Settings page holds, from top to bottom. Each panel loads and fails by itself.

import { html } from "lit-html";
import { mountUpgradesPanel } from "../../components/upgrades/panel";
import type { PageOptions } from "../../core/page";
import type { Scope } from "../../core/scope";
import { mountAboutPanel } from "./about";
import { mountAccountPanel } from "./account";
import { mountMemoryPanel, WORKSPACE_FOLDER } from "./memory";
import { mountModulesPanel } from "./modules";
import { mountPairingPanel } from "./pairing/panel";
import { mountVoicePanel } from "./voice";

interface Panel {
  /** The id of the empty element that `mount` gets. */
  slot: string;
  mount(container: HTMLElement, scope: Scope, options: PageOptions): unknown;
}

export interface Section {
  title: string;
  intro?: unknown;
  panels: Panel[];
}

export const SECTIONS: Section[] = [
  {
    title: "Account",
    panels: [{ slot: "account-slot", mount: mountAccountPanel }],
  },
  {
    title: "Memory",
    intro: html`These are the agent's notes and context files. You can read and edit them here; changes save to
      <code>${WORKSPACE_FOLDER}</code>.`,
    panels: [{ slot: "memory-slot", mount: mountMemoryPanel }],
  },
  {
    title: "About",
    panels: [
      { slot: "about-slot", mount: mountAboutPanel },
      { slot: "upgrades-slot", mount: mountUpgradesPanel },
    ],
  },
  {
    title: "Mobile pairing",
    intro:
      "Connect your phone to this desktop. Once paired, the Tidewell mobile app can run chat, view sessions, invoke modules, and drop files into a folder you choose here. Pairing happens automatically when both devices are signed into the same Nimbra account.",
    panels: [{ slot: "mobile-pairing-slot", mount: mountPairingPanel }],
  },
  {
    title: "Voice (Windows)",
    intro:
      "TW's voice input uses Windows Speech Recognition on Windows 11 24H2+ for fast, accurate streaming dictation. The installer sets up the speech recognition language data automatically. Use this panel to verify everything is working, or to check for Microsoft KB updates that improve voice quality.",
    panels: [{ slot: "voice-slot", mount: mountVoicePanel }],
  },
  {
    title: "Modules",
    intro:
      "Optional add-ons that extend Tidewell. Each module runs in its own sidecar process; installing one here activates its UI hooks (e.g. the 🎙 Voice button in the toolbar).",
    panels: [{ slot: "modules-slot", mount: mountModulesPanel }],
  },
];
