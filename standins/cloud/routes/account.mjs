// Sign-in and the account query.

import { checkBody, HttpError } from "../http.mjs";

export default function account({ route, users }) {
  route(
    "POST /v1/users/login",
    ({ body }) => {
      const { email, password } = checkBody(body, { email: "string", password: "string" });
      const user = users.find(email);
      if (user?.password !== password) throw new HttpError(401, "Wrong email or password");
      return { token: users.issueToken(email), user: { id: user.id, email: user.email, tier: user.tier } };
    },
    { anonymous: true },
  );

  route("GET /v1/auth/me", ({ user }) => ({
    tier: user.tier,
    plan_code: user.tier === "free" ? null : user.tier,
    email: user.email,
  }));

  return {
    setTier(email, tier) {
      users.get(email).tier = tier;
    },
    setPassword(email, password) {
      users.get(email).password = password;
    },
  };
}
