import assert from "node:assert/strict";
import { test } from "node:test";
import { installNavigation, loadPages, navigate } from "../src/core/navigation";
import type { PageId } from "../src/core/page";
import { register, setSignedIn, unmountCurrent } from "../src/core/registry";
import { root } from "./page-host";

/** A navigation whose pages come from a loader that the test lets finish. */
function setUp(signedIn: boolean) {
  unmountCurrent();
  setSignedIn(signedIn);
  const steps: string[] = [];
  const loads: { resolve(): void; reject(error: Error): void }[] = [];
  const later: PageId[] = ["files", "tasks"];
  installNavigation({
    root,
    onNeedsLogin: () => steps.push("needs login"),
    loadPages: () =>
      new Promise<void>((resolve, reject) => {
        steps.push("load");
        loads.push({
          resolve() {
            for (const id of later) register({ id, mount: () => void steps.push(`mount ${id}`) });
            resolve();
          },
          reject,
        });
      }),
  });
  return { steps, loads };
}

test("a page that is not loaded yet is shown once the pages are, and only the latest one asked for", async () => {
  const { steps, loads } = setUp(true);
  assert.equal(navigate("files"), true);
  assert.equal(navigate("tasks"), true);
  assert.deepEqual(steps, ["load"]);
  loads[0]?.resolve();
  await loadPages();
  assert.deepEqual(steps, ["load", "mount tasks"]);
  assert.equal(navigate("files"), true);
  assert.deepEqual(steps, ["load", "mount tasks", "mount files"]);
});

test("without a sign-in a page that is not loaded yet leads to the login page and loads nothing", () => {
  const { steps } = setUp(false);
  assert.equal(navigate("files"), false);
  assert.deepEqual(steps, ["needs login"]);
});

test("pages that failed to load are loaded again when asked for", async () => {
  const { steps, loads } = setUp(true);
  const first = loadPages();
  loads[0]?.reject(new Error("offline"));
  await assert.rejects(first, /offline/);
  const second = loadPages();
  loads[1]?.resolve();
  await second;
  assert.equal(navigate("files"), true);
  assert.deepEqual(steps, ["load", "load", "mount files"]);
});
