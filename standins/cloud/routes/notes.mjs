// The subkeys of workspace notes, in which agent runs leave their results.

import { found, HttpError } from "../http.mjs";
import { notesOf, writeNote } from "../store.mjs";

const SUBKEY = "/v1/users/me/workspace/notes/:id/:subkey";

export default function notes({ route }) {
  route(`GET ${SUBKEY}`, ({ user, params }) => found(notesOf(user).get(params.id)?.[params.subkey], "note"));

  route(`PUT ${SUBKEY}`, ({ user, params, body }) => {
    if (body === undefined) throw new HttpError(422, "the body must be JSON");
    return writeNote(user, params.id, params.subkey, body);
  });
}
