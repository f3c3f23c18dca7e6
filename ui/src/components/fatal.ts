import { html } from "lit-html";
import { ISSUES_URL } from "../core/product";
import { externalLink } from "./controls";

export function fatalScreen(message: string) {
  const tracker = externalLink(ISSUES_URL);
  return html`
    <div class="fatal" role="alert">
      <h1>Tidewell encountered a problem</h1>
      <pre>${message}</pre>
      <p>Please restart the app. If this keeps happening, file an issue at ${tracker}.</p>
    </div>
  `;
}
