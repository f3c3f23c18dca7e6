import { errorText } from "../../core/errors";
import { navigate } from "../../core/navigation";
import type { Page, PageOptions } from "../../core/page";
import { SIGN_UP_URL, SITE_HOST } from "../../core/product";
import type { Scope } from "../../core/scope";
import { createView, find } from "../../core/view";
import { type Credentials, type LoginState, loginView } from "./view";
import "./style.css";

export const loginPage: Page = { id: "login", label: "Sign in", requiresAuth: false, mount };

function mount(container: HTMLElement, options: PageOptions, scope: Scope): void {
  const state: LoginState = { endpoint: options.endpoint, progress: "idle", error: "" };
  const redraw = createView(scope, container, () => loginView(state, { signIn, register }));
  find(container, "#login-email").focus();
  // The address that the password is sent to, which the environment may set: never the built-in one in its place.
  if (state.endpoint === undefined) {
    scope.invoke<string>("nimbra_login_endpoint").then(
      (endpoint) => {
        state.endpoint = endpoint;
        redraw();
      },
      (error) => console.warn("[login] the sign-in address is unknown:", error),
    );
  }

  async function signIn(credentials: Credentials): Promise<void> {
    state.progress = "signing-in";
    state.error = "";
    redraw();
    try {
      const result = await scope.invoke("nimbra_login", credentials);
      state.progress = "signed-in";
      redraw();
      // Reached by `navigate`, the page only moves on: the sign-in's other steps belong to `mountLogin`.
      (options.onSuccess ?? (() => navigate("dashboard")))(result);
    } catch (error) {
      state.progress = "idle";
      state.error = errorText(error);
      redraw();
    }
  }

  async function register(): Promise<void> {
    try {
      await scope.invoke("open_register_url", { url: SIGN_UP_URL });
    } catch (error) {
      console.error("[login] could not open register URL:", error);
      state.error = `Could not open your browser automatically. Please visit ${SITE_HOST}/signup to create an account.`;
      redraw();
    }
  }
}
