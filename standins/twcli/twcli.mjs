// A stand-in for the maker's command-line client, as far as the agent worker uses it:
//   twcli ask PROMPT --json [--model MODEL]
// It puts the prompt to the chat of the cloud at NIMBRA_BASE_URL, as the user of NIMBRA_JWT.

async function ask(prompt, model) {
  const { NIMBRA_BASE_URL = "", NIMBRA_JWT } = process.env;
  const started = Date.now();
  const response = await fetch(`${NIMBRA_BASE_URL.replace(/(\/v1)?\/*$/, "")}/v1/chat/completions`, {
    method: "POST",
    headers: { Authorization: `Bearer ${NIMBRA_JWT}`, "Content-Type": "application/json" },
    body: JSON.stringify({ model, messages: [{ role: "user", content: prompt }] }),
  });
  if (!response.ok) throw new Error(`the cloud answered ${response.status}: ${await response.text()}`);
  const { choices, usage } = await response.json();
  return { content: choices[0].message.content, usage, duration_ms: Date.now() - started };
}

async function main([command, prompt, format, option = "--model", model = "your default model"]) {
  try {
    if (command !== "ask" || format !== "--json" || option !== "--model") {
      throw new Error("usage: twcli ask PROMPT --json [--model MODEL]");
    }
    console.log(JSON.stringify(await ask(prompt, model)));
  } catch (error) {
    console.log(JSON.stringify({ error: `twcli stand-in: ${error.message}` }));
    process.exitCode = 1;
  }
}

main(process.argv.slice(2));
