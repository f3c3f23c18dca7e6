// The stand-in's accounts and the session tokens issued to them.

import { randomBytes } from "node:crypto";
import { found, HttpError } from "./http.mjs";

/** A paying account with something to show on every page. */
export const DEMO = Object.freeze({ id: "1001", email: "demo@nimbra.example", password: "demo", tier: "pro" });

/** A free account with nothing in it. */
export const FREE = Object.freeze({ id: "1002", email: "free@nimbra.example", password: "free", tier: "free" });

const base64url = (value) => Buffer.from(JSON.stringify(value)).toString("base64url");

export class Users {
  #users = [{ ...DEMO }, { ...FREE }];
  #sessions;

  /** `sessions` maps each valid token to its account's address. */
  constructor(sessions = new Map()) {
    this.#sessions = sessions;
  }

  /** The live record of an account, or undefined. */
  find(email) {
    return this.#users.find((user) => user.email === email.toLowerCase());
  }

  get(email) {
    return found(this.find(email), `account ${email}`);
  }

  /** A fresh token in the form of a JWT whose subject is the account's id. */
  issueToken(email) {
    const user = this.get(email);
    const claims = { sub: user.id, email: user.email, iat: Math.floor(Date.now() / 1000) };
    const signature = randomBytes(32).toString("base64url");
    const token = [base64url({ alg: "HS256", typ: "JWT" }), base64url(claims), signature].join(".");
    this.#sessions.set(token, user.email);
    return token;
  }

  /** Ends one session, or all of them when no token is given. */
  expire(token) {
    if (token === undefined) this.#sessions.clear();
    else this.#sessions.delete(token);
  }

  /** The account behind an Authorization header. */
  authenticate(header = "") {
    if (!header.startsWith("Bearer ")) throw new HttpError(401, "missing bearer token");
    const email = this.#sessions.get(header.slice("Bearer ".length));
    if (!email) throw new HttpError(401, "invalid or expired token");
    return this.get(email);
  }
}
