// A stand-in for the Nimbra gateway plugin. All it does is print the marker for a rejected key.

export function onResponse({ model, status }) {
  if (status === 401) console.error(`[TW-401] ${JSON.stringify({ provider: "nimbra", model, status })}`);
}
