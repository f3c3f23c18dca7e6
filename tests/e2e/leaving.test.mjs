// What leaves the window: new windows, links to other sites, downloads, and what a page leaves behind for the next run.

import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { CHROMIUM, launch } from "./support/app.mjs";
import { dragFiles } from "./support/drag.mjs";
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

const redirect = (status, location) => (_request, response) => response.writeHead(status, { Location: location }).end();

/** A route that answers with `source` as a script. */
const script = (source) => (_request, response) =>
  response.writeHead(200, { "Content-Type": "text/javascript" }).end(source);

/** Registers the gateway's `/worker.js` from its chat page, and loads the page again under the worker. */
async function registerWorker(app) {
  await app.goto(`${GATEWAY}/chat`);
  await app.evaluate(async () => {
    await navigator.serviceWorker.register("/worker.js");
    await navigator.serviceWorker.ready;
  });
  await app.reload();
}

/** The lines of the log that say that a page's address was kept from the user's browser. */
const drops = (app) =>
  app
    .log()
    .split("\n")
    .filter((line) => line.includes("without a click or key of the user's"));

test("a link with a user part, and a redirect to another origin, end in the user's browser", async (t) => {
  const app = await launch(t);
  const other = await servePage(t, { html: "<p>Another site</p>" });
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

  for (const [index, [href, expected]] of Object.entries(links).entries()) {
    await app.goto(chat);
    await app.clickText(`Link ${index}`);
    await app.until(() => app.sandbox.opened().length > index, `${href} to reach the browser`);
    assert.equal(app.sandbox.opened()[index], expected);
    await app.waitForText("Link 0");
    assert.equal(await app.url(), chat);
  }
  assert.equal(app.sandbox.opened().length, Object.keys(links).length);

  // A redirect within the gateway stays.
  await app.evaluate(() => location.assign("/next"));
  await app.until(async () => (await app.url()) === `${chat}?next`, "the redirect within the gateway");
});

test("a page's script opens the user's browser only just after a click or key, and once for each", async (t) => {
  const app = await launch(t);
  const other = await servePage(t, { html: "<p>Another site</p>" });
  const html = `<p style="margin: 120px"><button id="go">Go</button> <a href="/moved?clicked">Moved</a></p>
    <script>
      go.onclick = () => location.assign("${other}/clicked");
      addEventListener("keydown", (event) => event.key === "o" && location.assign("${other}/key"));
    </script>`;
  await servePage(t, {
    port: GATEWAY_PORT,
    html,
    routes: { "/moved": redirect(302, `${other}/moved`) },
  });
  await app.goto(`${GATEWAY}/chat`);

  // Twenty script navigations to another site, and twenty to the gateway that it redirects there, none after a
  // gesture: one burst, of which the browser may have cancelled any as the next began. The last, which stays, ends
  // whatever of them is still on its way.
  await app.evaluate((site) => {
    for (let i = 0; i < 20; i++) setTimeout(() => location.assign(`${site}/scripted-${i}`), i * 25);
    for (let i = 0; i < 20; i++) setTimeout(() => location.assign(`/moved?${i}`), 500 + i * 25);
    setTimeout(() => location.assign("/chat?after"), 1000);
  }, other);
  await app.until(async () => (await app.url()) === `${GATEWAY}/chat?after`, "the last navigation");
  await app.waitForText("Moved");
  const burst = drops(app).length;
  assert.ok(burst <= 1, `the burst was told of ${burst} times`);

  await app.click("#go");
  await app.until(() => app.sandbox.opened().length > 0, "the click to reach the browser");
  // The click's gesture has been used: this one is dropped, in a burst of its own.
  await app.evaluate((site) => location.assign(`${site}/after-the-click`), other);
  await app.until(() => drops(app).length > burst, "the log to tell of the drop");
  await app.keys("o");
  await app.until(() => app.sandbox.opened().length > 1, "the key to reach the browser");
  await app.clickText("Moved");
  await app.until(() => app.sandbox.opened().length > 2, "the redirect after a click to reach the browser");
  assert.deepEqual(app.sandbox.opened(), [`${other}/clicked`, `${other}/key`, `${other}/moved`]);
  assert.equal(drops(app).length, burst + 1);
  assert.equal(await app.url(), `${GATEWAY}/chat?after`);
});

test("one click in a frame opens one window", async (t) => {
  const app = await launch(t);
  // Five at once, and one more a little later, as a timer that the click started may still count as its gesture.
  const frame = await servePage(t, {
    html: `<button id="many" style="width: 100vw; height: 100vh">Many</button>
      <script>many.onpointermove = () => top.postMessage("hovered", "*");
      many.onclick = () => {
        for (let i = 0; i < 5; i++) open("https://example.org/frame-" + i);
        setTimeout(() => { open("https://example.org/later"); top.postMessage("done", "*"); }, 200);
      }</script>`,
  });
  // Of another site, which Chromium draws in a process of its own.
  const html = `<iframe src="${frame.replace("127.0.0.1", "localhost")}/" style="position: fixed; left: 0; top: 0; width: 400px; height: 300px; border: 0"></iframe>
    <p id="state" style="margin-top: 400px">Waiting</p>
    <a href="https://example.org/clicked" target="_blank">Open</a>
    <script>addEventListener("message", ({ data }) => { state.textContent = data === "done" ? "Done" : "Hovered"; })</script>`;
  await servePage(t, { port: GATEWAY_PORT, html });
  await app.goto(`${GATEWAY}/chat`);

  // The browser hands the frame, which a process of its own draws, the mouse's events only once it can tell where
  // that frame lies on the screen: a move that reaches it shows that a click will.
  let y = 150;
  await app.until(async () => {
    y = y === 150 ? 151 : 150; // A move to where the mouse is already may not be told of.
    await app.moveTo({ x: 200, y });
    return (await app.text("#state")) === "Hovered";
  }, "the frame to take the mouse's events");
  await app.clickAt({ x: 200, y });
  await app.waitForText("Done");
  await app.clickText("Open");
  await app.until(() => app.sandbox.opened().includes("https://example.org/clicked"), "the link to reach the browser");
  assert.deepEqual(app.sandbox.opened(), ["https://example.org/frame-0", "https://example.org/clicked"]);
});

test("a script or a refresh of the chat page that goes to another site is turned back", async (t) => {
  const app = await launch(t);
  const other = await servePage(t, { html: "<p>Another site</p>" });
  const button = `<button id="go" style="margin: 120px">Go</button>
    <script>go.onclick = () => location.assign("http://user@127.0.0.1:${GATEWAY_PORT}/assigned")</script>`;
  await servePage(t, {
    port: GATEWAY_PORT,
    html: `<p>Chat</p>${button}`,
    routes: {
      "/refresh": (_request, response) =>
        response
          .writeHead(200, { "Content-Type": "text/html" })
          .end(`<meta http-equiv="refresh" content="0; url=${other}/refreshed"><p>Refreshing</p>${button}`),
    },
  });

  await app.goto(`${GATEWAY}/chat`);
  await app.evaluate((url) => location.assign(url), `${other}/assigned`);
  await app.until(() => drops(app).length > 0, "the script's navigation to be dropped");
  await app.goto(`${GATEWAY}/refresh`);
  await app.waitForText("Refreshing");
  // Another that the page asked for takes the place of the first while it waits.
  await app.evaluate(() => setTimeout(() => go.click(), 500));

  await app.click("#go");
  const target = `http://user@127.0.0.1:${GATEWAY_PORT}/assigned`;
  await app.until(() => app.sandbox.opened().length > 0, "the click's navigation to reach the browser");
  assert.deepEqual(app.sandbox.opened(), [target]);
  await app.waitForText("Refreshing");
  assert.equal(await app.url(), `${GATEWAY}/refresh`);
});

test("a redirect to an address outside the web ends on the failure page, with the way back", async (t) => {
  const app = await launch(t);
  const html = '<p style="margin: 120px"><a href="/to-file">File</a> <a href="/to-data">Data</a></p>';
  await servePage(t, {
    port: GATEWAY_PORT,
    html,
    routes: {
      "/to-file": redirect(302, "file:///etc/passwd"),
      "/to-data": redirect(302, `data:text/html,${encodeURIComponent("<p>A bare page</p>")}`),
    },
  });
  for (const link of ["File", "Data"]) {
    await app.goto(`${GATEWAY}/chat`);
    // Once the driver has had its answer: WebKit ends the page's process for a redirect to a local file, and the
    // driver's session with it.
    await app.evaluate((text) => setTimeout(() => [...document.links].find((a) => a.text === text).click(), 50), link);
    if (link === "File" && !CHROMIUM) {
      await app.until(() => app.stderr.includes("[tidewell] the process that draws the page has ended unexpectedly"));
      await app.reattach();
    }
    await app.waitForText("This page could not be loaded");
    await app.clickText("← Dashboard");
    await app.waitFor("#login-form");
  }
  assert.deepEqual(app.sandbox.opened(), []);
});

test("a click on a link of another scheme ends on the failure page, and only mail leaves, through Tidewell", async (t) => {
  const schemes = [
    "vscode://file/etc/passwd",
    "ms-settings:display",
    "smb://127.0.0.1/share",
    "tel:+15550100",
    "tidewell-made-up:x",
  ];
  const app = await launch(t, {
    // What the browser's own prompt stored once, when the user chose to always allow the gateway to open such links.
    prepare: (sandbox) => {
      const allowed = Object.fromEntries(schemes.map((url) => [url.slice(0, url.indexOf(":")), true]));
      const preferences = { protocol_handler: { allowed_origin_protocol_pairs: { [GATEWAY]: allowed } } };
      sandbox.write(
        join(sandbox.dataDir, "webview", "chromium", "Default", "Preferences"),
        JSON.stringify(preferences),
      );
    },
  });
  const mail = "mailto:someone@example.org";
  const html = `<p style="margin: 120px">${[...schemes, mail].map((href, index) => `<a href="${href}">Link ${index}</a>`).join(" ")}</p>`;
  await servePage(t, { port: GATEWAY_PORT, html });

  for (const [index, href] of schemes.entries()) {
    await app.goto(`${GATEWAY}/chat`);
    await app.clickText(`Link ${index}`);
    await app.waitForText("This page could not be loaded");
    assert.match(await app.text("body"), new RegExp(href.replace(/[.+]/g, "\\$&")));
    await app.clickText("← Dashboard");
    await app.waitFor("#login-form");
  }
  await app.goto(`${GATEWAY}/chat`);
  await app.clickText(`Link ${schemes.length}`);
  await app.until(() => app.sandbox.opened().length > 0, "the mail address to reach the browser");
  await app.waitForText("Link 0");
  assert.deepEqual(app.sandbox.opened(), [mail]);
});

test("a service worker's redirect to another site leaves the chat for the browser", async (t) => {
  const app = await launch(t);
  const other = await servePage(t, { html: "<p>Another site</p>" });
  const worker = `addEventListener("fetch", (event) => {
      if (new URL(event.request.url).pathname === "/away") event.respondWith(Response.redirect("${other}/away", 302));
    });
    addEventListener("activate", (event) => event.waitUntil(clients.claim()));`;
  await servePage(t, {
    port: GATEWAY_PORT,
    html: '<p style="margin: 120px"><a href="/away">Away</a></p>',
    routes: {
      "/worker.js": script(worker),
    },
  });
  await registerWorker(app);
  await app.waitUntil(() => navigator.serviceWorker.controller !== null);

  await app.clickText("Away");
  await app.until(() => app.sandbox.opened().length > 0, "the worker's redirect to reach the browser");
  assert.deepEqual(app.sandbox.opened(), [`${other}/away`]);
  await app.waitForText("Away");
  assert.equal(await app.url(), `${GATEWAY}/chat`);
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
      "/worker.js": script(worker),
    },
  });
  await registerWorker(app);
  await app.waitForText("Answered by the worker");

  real = true;
  await app.restart();
  await app.goto(`${GATEWAY}/chat`);
  await app.waitForText("Answered by the gateway");
  assert.deepEqual(await app.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
});

test("a file dropped on the gateway's page from a file manager gives that page no path", async (t) => {
  const app = await launch(t);
  const file = app.sandbox.write(join(app.sandbox.home, "Documents", "private", "secret-plan.txt"), "The plan");
  const html = `<div style="position: fixed; inset: 0">Drop here</div>
    <script>
      window.seen = [];
      for (const type of ["dragenter", "dragover", "dragleave", "drop"]) {
        addEventListener(type, (event) => {
          event.preventDefault();
          const data = event.dataTransfer;
          if (type === "drop") seen.push(...data.types.map((kind) => data.getData(kind)), ...[...data.files].map((f) => f.name));
          seen.push(type);
        });
      }
    </script>`;
  await servePage(t, { port: GATEWAY_PORT, html });
  await app.goto(`${GATEWAY}/chat`);

  await dragFiles(app, [file]);
  // Either the page had the drop, or it was refused, and the drag left the page.
  const seen = await app.waitUntil(() => ["drop", "dragleave"].includes(window.seen.at(-1)) && window.seen);
  assert.deepEqual(
    seen.filter((entry) => entry.includes(app.sandbox.home)),
    [],
  );
});
