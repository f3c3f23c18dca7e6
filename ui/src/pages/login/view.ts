import { html } from "lit-html";
import { button, field } from "../../components/controls";
import { errorBox } from "../../components/states";
import { onSubmit } from "../../core/view";

export interface LoginState {
  /** Where sign-in sends the password, once known. */
  endpoint?: string;
  /** A signed-in page stays until the dashboard replaces it. */
  progress: "idle" | "signing-in" | "signed-in";
  error: string;
}

export interface Credentials {
  email: string;
  password: string;
  remember: boolean;
}

interface LoginActions {
  signIn(credentials: Credentials): void;
  register(): void;
}

export function loginView(state: LoginState, actions: LoginActions) {
  return html`
    <div class="login-card card">
      <h1 class="logo">Tidewell</h1>
      <p class="subtitle">Sign in with your Nimbra account</p>
      ${form(state, actions)}
      ${errorBox(state.error, "login-error")}
      <div class="footer">
        ${state.endpoint === undefined ? "" : html`<p class="muted small">Signing in connects to <code>${state.endpoint}</code>.</p>`}
      </div>
    </div>
  `;
}

const SUBMIT_TEXT = { idle: "Sign in", "signing-in": "Signing in…", "signed-in": "Loading dashboard…" };

function form({ progress }: LoginState, { signIn, register }: LoginActions) {
  const busy = progress !== "idle";
  const email = html`
    <input id="login-email" type="email" name="email" autocomplete="email" required placeholder="you@example.com" />
  `;
  const password = html`
    <input
      id="login-password"
      type="password"
      name="password"
      autocomplete="current-password"
      required
      placeholder="********"
    />
  `;
  return html`
    <form id="login-form" class="form" novalidate @submit=${onSubmit((fields) => signIn(credentialsOf(fields)))}>
      ${field("Email", email)}
      ${field("Password", password)}
      <label class="checkbox">
        <input id="login-remember" type="checkbox" name="remember" />
        Stay signed in (encrypts your password in this machine's secure store)
      </label>
      <button id="login-submit" type="submit" class="primary-button" aria-busy=${busy} ?disabled=${busy}>
        ${SUBMIT_TEXT[progress]}
      </button>
      ${button("New here? Create a Nimbra account", register, { kind: "link", id: "register-btn", className: "register-btn" })}
    </form>
  `;
}

function credentialsOf(fields: FormData): Credentials {
  return {
    email: String(fields.get("email")).trim(),
    password: String(fields.get("password")),
    remember: fields.has("remember"),
  };
}
