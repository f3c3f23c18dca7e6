import assert from "node:assert/strict";
import { test } from "node:test";
import type { Page, PageId } from "../src/core/page";
import { mountPage, register, setSignedIn, unmountCurrent } from "../src/core/registry";
import { ignore, root } from "./page-host";

/** A registry whose pages write down what happens to them. */
function setUp() {
  unmountCurrent();
  setSignedIn(true);
  const steps: string[] = [];
  const open = (id: PageId) =>
    mountPage(id, root, { onBackToDashboard: ignore, onNeedsLogin: () => steps.push("needs login") });
  const add = (id: PageId, then: () => void = ignore) => {
    const mount: Page["mount"] = (_container, _options, scope) => {
      steps.push(`mount ${id}`);
      scope.onClose(() => steps.push(`leave ${id}`));
      then();
    };
    register({ id, mount });
  };
  return { steps, open, add };
}

test("the current page is left before it is mounted again", () => {
  const { steps, open, add } = setUp();
  add("terminal");
  assert.ok(open("terminal") && open("terminal"));
  assert.deepEqual(steps, ["mount terminal", "leave terminal", "mount terminal"]);
});

test("an unknown page, or one that needs a sign-in, leaves the current page alone", () => {
  const { steps, open, add } = setUp();
  add("files");
  open("files");
  assert.equal(open("extras"), false);
  setSignedIn(false);
  assert.equal(open("files"), false);
  const broken = () => {
    throw new Error("no login page");
  };
  assert.equal(mountPage("files", root, { onBackToDashboard: ignore, onNeedsLogin: broken }), false);
  assert.deepEqual(steps, ["mount files", "needs login"]);
});

test("a page that is not there is refused as such, also without a sign-in", () => {
  const { steps, open } = setUp();
  setSignedIn(false);
  assert.equal(open("extras"), false);
  assert.deepEqual(steps, []);
});

test("a page that throws or moves on while it mounts is cleaned up", () => {
  const { steps, open, add } = setUp();
  add("tasks", () => {
    throw new Error("broken");
  });
  add("calendar", () => open("files"));
  add("files");
  assert.equal(open("tasks"), false);
  assert.deepEqual(steps.splice(0), ["mount tasks", "leave tasks"]);
  open("calendar");
  unmountCurrent();
  assert.deepEqual(steps, ["mount calendar", "leave calendar", "mount files", "leave files"]);
});

test("a page without an id or a mount is refused, and nothing is stored", () => {
  const { open } = setUp();
  const refused = [
    [{ id: "", mount: ignore }, "page_registry.register: id must be a non-empty string"],
    [{ id: "notebook" }, "page_registry.register('notebook'): def.mount must be a function"],
  ] as const;
  for (const [page, message] of refused) assert.throws(() => register(page as unknown as Page), { message });
  assert.equal(open("notebook"), false);
});
