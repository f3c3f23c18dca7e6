// What leaves the window: new windows, links to other sites, downloads, and what a page leaves behind for the next run.

import assert from "node:assert/strict";
import { test } from "node:test";
import { CHROMIUM, launch } from "./support/app.mjs";
import { GATEWAY_PORT, servePage } from "./support/site.mjs";

const GATEWAY = `http://127.0.0.1:${GATEWAY_PORT}`;

test("a page's script opens no window, and a click on a link still does", async (t) => {
  const app = await launch(t);
  // Only while the page loads: a test's own script in the page counts as a user's gesture on Chromium.
  const scripted = (name) => `<script>for (let i = 0; i < 5; i++) open("https://example.org/${name}-" + i)</script>`;
  const frame = `${await servePage(t, { html: scripted("frame") })}/`;
  const elsewhere = await servePage(t, { html: scripted("elsewhere") });
  const html = `${scripted("gateway")}<iframe src="${frame}"></iframe>
    <p style="margin: 120px"><a href="https://example.org/clicked" target="_blank">Open</a></p>`;
  await servePage(t, { port: GATEWAY_PORT, html });

  for (const url of [elsewhere, `data:text/html,${encodeURIComponent(scripted("data"))}`, `${GATEWAY}/chat`]) {
    await app.goto(url);
  }
  await app.clickText("Open");
  await app.until(() => app.sandbox.opened().length > 0, "the link to reach the browser");
  assert.deepEqual(app.sandbox.opened(), ["https://example.org/clicked"]);
  assert.equal(await app.url(), `${GATEWAY}/chat`);
});

test("a link with a user part, and a redirect to another origin, end in the user's browser", async (t) => {
  const app = await launch(t);
  const other = await servePage(t, { html: "<p>Another site</p>" });
  const redirect = (status, location) => (_request, response) =>
    response.writeHead(status, { Location: location }).end();
  const links = {
    "/moved": `${other}/moved`,
    "/moved-307": `${other}/moved-307`,
    "/moved-twice": `${other}/moved`,
    [`http://user@127.0.0.1:${GATEWAY_PORT}/chat`]: `http://user@127.0.0.1:${GATEWAY_PORT}/chat`,
  };
  const html = `<p style="margin: 120px">${Object.keys(links)
    .map((href, index) => `<a href="${href}">Link ${index}</a>`)
    .join(" ")}</p>`;
  await servePage(t, {
    port: GATEWAY_PORT,
    html,
    routes: {
      "/moved": redirect(302, `${other}/moved`),
      "/moved-307": redirect(307, `${other}/moved-307`),
      "/moved-twice": redirect(302, "/moved"),
      "/next": redirect(302, "/chat?next"),
    },
  });
  const chat = `${GATEWAY}/chat`;

  const ways = [
    ...Object.keys(links).map((_, index) => (page) => page.clickText(`Link ${index}`)),
    (page) => page.evaluate(() => location.assign("/moved")),
  ];
  const expected = [...Object.values(links), `${other}/moved`];
  for (const [index, way] of ways.entries()) {
    await app.goto(chat);
    await way(app);
    await app.until(() => app.sandbox.opened().length > index, `${expected[index]} to reach the browser`);
    assert.equal(app.sandbox.opened()[index], expected[index]);
    await app.waitForText("Link 0");
    assert.equal(await app.url(), chat);
  }
  assert.equal(app.sandbox.opened().length, ways.length);

  // A redirect within the gateway stays.
  await app.evaluate(() => location.assign("/next"));
  await app.until(async () => (await app.url()) === `${chat}?next`, "the redirect within the gateway");
});

test("a script of the chat page that goes to another site, or to a user part, leaves it for the browser", {
  todo: !CHROMIUM && "WebKit does not say whether a navigation is the top frame's: only clicks and redirects are asked",
}, async (t) => {
  const app = await launch(t);
  const other = await servePage(t, { html: "<p>Another site</p>" });
  await servePage(t, { port: GATEWAY_PORT, html: "<p>Chat</p>" });
  const targets = [`${other}/assigned`, `http://user@127.0.0.1:${GATEWAY_PORT}/assigned`];
  for (const [index, target] of targets.entries()) {
    await app.goto(`${GATEWAY}/chat`);
    await app.evaluate((url) => location.assign(url), target);
    await app.until(() => app.sandbox.opened().length > index, `${target} to reach the browser`);
    await app.waitForText("Chat");
    assert.equal(await app.url(), `${GATEWAY}/chat`);
  }
  assert.deepEqual(app.sandbox.opened(), targets);
});

test("a page other than the web UI downloads nothing", async (t) => {
  const app = await launch(t);
  const marker = "echo run-me";
  const downloads = { asked: 0, refused: 0 };
  // The body never ends: only a window that refuses the download closes the connection.
  const serveScript = (_request, response) => {
    downloads.asked++;
    response.writeHead(200, {
      "Content-Type": "application/octet-stream",
      "Content-Disposition": 'attachment; filename="run-me.sh"',
      "Cache-Control": "no-store",
    });
    response.write(`${marker}\n${" ".repeat(64 * 1024)}`);
    response.on("close", () => downloads.refused++);
  };
  const html = `<a download="data.sh" href="data:text/plain,${encodeURIComponent(marker)}">Data</a>
    <a download="run-me.sh" href="/run-me.sh">Script</a>`;
  const page = await servePage(t, { port: 2878, html, routes: { "/run-me.sh": serveScript } });

  await app.goto(page);
  await app.evaluate(() => {
    for (const link of document.links) link.click();
  });
  await app.until(() => downloads.asked > 0 && downloads.refused === downloads.asked, "the downloads to be refused");
  assert.deepEqual(app.sandbox.filesHolding(marker), []);
});

test("a service worker that the gateway's page registers is gone after a restart", async (t) => {
  const app = await launch(t);
  let real = false;
  const worker = `addEventListener("fetch", (event) =>
    event.respondWith(new Response("<p>Answered by the worker</p>", { headers: { "Content-Type": "text/html" } })));
    addEventListener("activate", (event) => event.waitUntil(clients.claim()));`;
  await servePage(t, {
    port: GATEWAY_PORT,
    routes: {
      "/chat": (_request, response) => {
        const html = real ? "<p>Answered by the gateway</p>" : "<p>Registering</p>";
        response.writeHead(200, { "Content-Type": "text/html" }).end(html);
      },
      "/worker.js": (_request, response) => response.writeHead(200, { "Content-Type": "text/javascript" }).end(worker),
    },
  });
  await app.goto(`${GATEWAY}/chat`);
  await app.evaluate(async () => {
    await navigator.serviceWorker.register("/worker.js");
    await navigator.serviceWorker.ready;
  });
  await app.reload();
  await app.waitForText("Answered by the worker");

  real = true;
  await app.restart();
  await app.goto(`${GATEWAY}/chat`);
  await app.waitForText("Answered by the gateway");
  assert.deepEqual(await app.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
});
