import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { DEMO, launch } from "./support/app.mjs";

const LOGIN = "POST /v1/users/login";

test("signing in by keyboard: each failure is shown, and what was typed stays", async (t) => {
  const app = await launch(t);
  await app.keys(`${DEMO.email}\n`);
  await app.waitForText("Password cannot be empty.", "#login-error");

  await app.press("Tab");
  await app.keys(" wrong \n");
  await app.waitForText("401", "#login-error");
  assert.deepEqual(app.cloud.requestsTo(LOGIN)[0].body, { email: DEMO.email, password: " wrong " });
  assert.deepEqual(await app.texts("#login-email, #login-submit:enabled"), [DEMO.email, "Sign in"]);

  const answer = app.cloud.stall(LOGIN);
  await app.type("#login-password", `${DEMO.password}\n`);
  await app.waitForText("Signing in…", "#login-submit:disabled");
  assert.deepEqual(await app.texts("#login-error"), []);
  // The dashboard may replace the page before the next frame, so each text of the button is noted as it comes.
  await app.evaluate(() => {
    const button = document.querySelector("#login-submit");
    window.submitTexts = [];
    new MutationObserver(() => window.submitTexts.push([button.textContent.trim(), button.disabled])).observe(button, {
      subtree: true,
      characterData: true,
      childList: true,
    });
  });
  answer();
  await app.waitFor(".tw-greeting");
  assert.deepEqual((await app.evaluate(() => window.submitTexts)).at(-1), ["Loading dashboard…", true]);
});

test("the sign-in page names the address that it sends the password to", async (t) => {
  const app = await launch(t);
  await app.waitForText(`Signing in connects to ${app.cloud.url}.`, ".login-card .footer");
  await app.type("#login-email", DEMO.email);
  await app.type("#login-password", `${DEMO.password}\n`);
  await app.waitFor(".tw-greeting");
  assert.equal(app.cloud.requestsTo(LOGIN).length, 1);
});

test("the sign-up page opens in the browser, or its address is given", async (t) => {
  const app = await launch(t);
  await app.click("#register-btn");
  await app.until(() => app.sandbox.opened().includes("https://velmora.example/signup"));

  app.sandbox.write("../bin/xdg-open", "#!/no/such/interpreter\n", { mode: 0o755 });
  await app.click("#register-btn");
  await app.waitForText("Please visit velmora.example/signup to create an account.", "#login-error");
});

test("settings that could not be read are set aside at the sign-in, and the user is told so once", async (t) => {
  const chatJson = (sandbox) => join(sandbox.configDir, "chat.json");
  const app = await launch(t, { prepare: (sandbox) => sandbox.write(chatJson(sandbox), "{broken") });
  await app.signIn();
  const told =
    /chat\.json could not be read as settings, so it was written afresh\. What it held is kept in .*chat\.json\.bad\./;
  await app.waitForText(told, ".tw-toast-warn");
  assert.equal(app.sandbox.read(`${chatJson(app.sandbox)}.bad`), "{broken");
  assert.ok(JSON.parse(app.sandbox.read(chatJson(app.sandbox))).models);

  await app.click(".tw-toast-warn .tw-toast-dismiss");
  await app.waitGone(".tw-toast-warn");
  await app.invoke("nimbra_login", { email: DEMO.email, password: DEMO.password, remember: false });
  await app.restart();
  assert.deepEqual(await app.texts(".tw-toast-warn"), []);
  assert.deepEqual(app.consoleErrors(), []);
});

test("an emptied chat.json, which signs the user out, is told on the sign-in page at the start, and once", async (t) => {
  const app = await launch(t, { signedIn: true });
  const chatJson = join(app.sandbox.configDir, "chat.json");
  await app.close();
  app.sandbox.write(chatJson, "");
  await app.start();
  const told =
    /chat\.json is empty: the sign-in and any settings that it held are lost\. Signing in writes it afresh\./;
  await app.waitFor("#login-email");
  await app.waitForText(told, ".tw-toast-warn");
  await app.screenshots("login-emptied-chat-json");
  assert.equal(app.sandbox.read(chatJson), "", "nothing is written before the user acts");

  await app.signIn();
  assert.ok(JSON.parse(app.sandbox.read(chatJson)).models);
  await app.open("settings");
  assert.equal((await app.texts(".tw-toast-warn")).length, 1);
  await app.restart();
  assert.deepEqual(await app.texts(".tw-toast-warn"), []);
  assert.deepEqual(app.consoleErrors(), []);
});
