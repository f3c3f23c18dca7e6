import assert from "node:assert/strict";
import { test } from "node:test";
import { startCloud } from "../../standins/cloud/server.mjs";

test("a fault on every request, set by hand, is lifted by hand", async (t) => {
  const cloud = await startCloud();
  t.after(() => cloud.close());
  const call = async (path, init) => {
    const response = await fetch(`${cloud.url}${path}`, init);
    return [response.status, await response.json()];
  };
  const control = (name, args) => call(`/standin/${name}`, { method: "POST", body: JSON.stringify(args) });

  for (const fault of ["rubbish", "drop", "fail"]) {
    assert.deepEqual(await control(fault, ["*"]), [200, {}]);
    assert.deepEqual(await control("recover", []), [200, {}], fault);
    assert.equal((await call("/v1/categories"))[0], 200, fault);
  }
});
