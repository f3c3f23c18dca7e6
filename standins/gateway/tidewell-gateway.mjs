// A stand-in for the VavoRodo gateway. Each sub-command is a file in `commands/` that exports `run(args)`.

const COMMANDS = ["gateway", "tui", "prose"];

// The gateway outlives the application, and with it the reading end of its output.
for (const stream of [process.stdout, process.stderr]) stream.on("error", () => {});

const [command, ...args] = process.argv.slice(2);
if (!COMMANDS.includes(command)) {
  console.error(`usage: tidewell-gateway.mjs <${COMMANDS.join("|")}> [arguments]`);
  process.exit(2);
}

try {
  const { run } = await import(`./commands/${command}.mjs`);
  await run(args);
} catch (error) {
  console.error(`[gateway stand-in] ${error.message}`);
  process.exit(1);
}
