#include "pairing/program.h"

#include "base/json.h"
#include "base/product.h"
#include "base/time.h"
#include "pairing/identity.h"
#include "pairing/options.h"
#include "pairing/server.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "platform/signals.h"
#include "platform/system.h"

namespace tw::pairing {
namespace {

constexpr int kBadCommandLine = 1;
constexpr int kCannotListen = 2;
constexpr int kBadIdentity = 3;

constexpr std::string_view kNoLan =
    "--bind lan is not yet implemented in tidewell-pair v0.0.1. Finding the computer's LAN address is not wired up "
    "yet. Please use --bind loopback (the default) until then. This is tracked in the backlog.";
constexpr std::string_view kNoTailnet =
    "--bind tailnet is not yet implemented in tidewell-pair v0.0.1. Tailscale state-file parsing is a follow-up. "
    "Please use --bind loopback (the default) for now.";

int give_up(int exit_code, std::string_view reason) {
    platform::print_error("[tidewell-pair] {}", reason);
    return exit_code;
}

Result<PairingFiles> choose_files(const PairOptions& options) {
    if (options.identity_file) return PairingFiles{*options.identity_file};
    const auto folder = platform::app_data_dir();
    if (!folder) return fail("could not determine user data dir (XDG_DATA_HOME unset?)");
    return PairingFiles::in(*folder);
}

Result<Identity> load_or_create_identity(const Path& file) {
    TW_TRY(auto stored, load_identity(file));
    if (stored) return std::move(*stored);
    return create_identity(file);
}

/// A registration that fails is only reported: the registry may know this identity from before. One that a request to
/// end cut short is not, as its hint would only mislead.
Result<Identity> register_identity(PairingCommands& commands,
                                   const Result<PairingFiles>& files,
                                   const std::stop_token& ending) {
    TW_CHECK(files);
    TW_TRY(auto identity, context(load_or_create_identity(files->identity), "identity error"));
    TW_CHECK(context(commands.restore_pairing_identity(), "restore_identity failed"));
    if (const auto registered = commands.register_desktop_self(""); !registered && !ending.stop_requested()) {
        platform::print_error(
            "[tidewell-pair] register_desktop_self failed: {} (is NIMBRA_API_KEY set? did you log in via the GUI?)",
            registered.error().text);
    }
    return identity;
}

void print_info(const Identity& identity, std::string_view identity_path, std::uint16_t port) {
    const json::Value info = {
        {"fingerprint", identity.fingerprint},
        {"identity_path", identity_path},
        {"port", port},
        {"public_key", identity.desktop_pubkey_b64},
        {"started_at_unix", unix_seconds()},
    };
    platform::print_line("{}", json::compact(info));
}

int serve(const PairOptions& options) {
    if (options.bind == PairOptions::BindMode::Lan) return give_up(kCannotListen, kNoLan);
    if (options.bind == PairOptions::BindMode::Tailnet) return give_up(kCannotListen, kNoTailnet);

    std::stop_source ending;
    const auto watch = platform::TerminationWatch::start([&] { ending.request_stop(); });

    const auto files = choose_files(options);
    PairingCommands commands(files, cloud::signed_in_client_from_environment, ending.get_token());
    const auto identity =
        options.ephemeral ? generate_identity() : register_identity(commands, files, ending.get_token());
    if (!identity) return give_up(kBadIdentity, identity.error().text);
    // Asked to end while the cloud was slow to answer: a server that starts only to stop would mislead a harness.
    if (ending.stop_requested()) return 0;

    if (const auto raised = platform::raise_open_files_limit(); !raised) {
        platform::print_error("[tidewell-pair] could not raise the open-files limit: {}", raised.error());
    }
    // Running the program is the user's act of pairing.
    const auto gate = PairingGate::always_open();
    const auto server = PairingServer::start(commands, gate, {"127.0.0.1", options.port});
    if (!server) return give_up(kCannotListen, "failed to start pairing server: " + server.error().text);
    if (options.print_info) {
        print_info(*identity, options.ephemeral ? "(ephemeral)" : to_text(files->identity), (*server)->address().port);
    }
    sleep_for(Duration::max(), ending.get_token());
    return 0;
}

}  // namespace

int run_program(const std::vector<std::string>& args) {
    const auto options = parse_pair_options(args);
    if (!options) return give_up(kBadCommandLine, options.error().text);
    switch (options->action) {
        case PairOptions::Action::Serve:
            return serve(*options);
        case PairOptions::Action::PrintHelp:
            platform::write_stderr(pair_usage());
            break;
        case PairOptions::Action::PrintVersion:
            platform::print_line("tidewell-pair {}", product::kVersion);
            break;
    }
    return 0;
}

}  // namespace tw::pairing
