/*
 * Checks files, folders, credentials, ports and the opener against Windows itself. Files are
 * written in a TempHome, and the credential gets a unique name and is removed at the end. Where
 * the form of the stored data matters, the tests go past the code under test and ask Windows
 * directly, for a file's permissions as text or for the raw credential.
 */
#include <fstream>

#include "platform/credentials.h"
#include "platform/folders.h"
#include "platform/opener.h"
#include "platform/ports.h"
#include "platform/windows/security.h"
#include "support/fake_server.h"
#include "support/results.h"
#include "support/temp_home.h"

// After <windows.h>, which they need.
#include <sddl.h>
#include <wincred.h>

namespace tw::platform {
namespace {

using namespace std::chrono_literals;
using test::must;

/// Whether the file's permissions name the group "Everyone", or "Users".
bool is_open_to_others(const Path& path) {
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(
        permissions_of(path).get(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
    // An entry in this text ends with the group or user that it applies to, as in (A;;FR;;;BU).
    // The semicolon and the bracket keep the two letters from matching elsewhere.
    const auto rules = narrow(LocalMemory<wchar_t>(text).get());
    return rules.find(";WD)") != std::string::npos || rules.find(";BU)") != std::string::npos;
}

TEST(WindowsFiles, AnOwnerOnlyFileStaysSoWhenItIsReplaced) {
    const test::TempHome home;
    const auto file = home.write("Schlüssel 🌊/vault", "old", Access::OwnerOnly);
    EXPECT_FALSE(is_open_to_others(file));
    must(replace_file(file, "new\n\x1a"));
    EXPECT_FALSE(is_open_to_others(file));
    EXPECT_EQ(must(read_file(file)), "new\n\x1a");
    // A single entry shows that the replacement left no temporary file beside it.
    EXPECT_EQ(must(list_folder(file.parent_path())), std::vector{file});
}

TEST(WindowsFiles, AFileThatIsHeldOpenOrReadOnlyKeepsItsContent) {
    const test::TempHome home;
    const auto file = home.write("state", "old");
    {
        // The open stream is what stands in the way here; the block closes it, so that below the
        // read-only flag alone does.
        const std::ifstream reader(file);
        EXPECT_FALSE(replace_file(file, "new"));
    }
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(replace_file(file, "new"));
    EXPECT_EQ(must(read_file(file)), "old");
    EXPECT_EQ(must(list_folder(home.path())), std::vector{file});

    // The file is still read-only, which makes a plain delete fail on Windows, so remove_tree has
    // to cope with the flag.
    must(remove_tree(home.path()));
    EXPECT_FALSE(path_exists(home.path()));
}

// Windows opens NUL like a file and drops what is written to it, so a write would seem to succeed
// and lose its content.
TEST(WindowsFiles, ADeviceIsNoFile) {
    EXPECT_FALSE(read_if_present("NUL"));
    EXPECT_FALSE(replace_file("NUL", "lost"));
    EXPECT_FALSE(append_file("NUL", "lost"));
}

TEST(WindowsFiles, ACanonicalPathIsInItsEverydayForm) {
    const test::TempHome home;
    const auto file = home.write("a/file", "");
    EXPECT_EQ(to_text(must(canonical_path(home.path() / "a/../a/file"))), to_text(file));
}

TEST(WindowsFolders, ApplicationDataHasAPlaceWithoutTheVariable) {
    const test::TempHome home;
    unset_env("APPDATA");
    EXPECT_THAT(to_text(must(app_data_dir())), testing::EndsWith(R"(\AppData\Roaming\com.velmoracloud.tidewell)"));
}

TEST(WindowsCredentials, AreKeptInTheFormThatOtherProgramsRead) {
    const auto store = system_credential_store();
    const CredentialName name{unique_name("tidewell-test-"), "jwt"};
    EXPECT_EQ(must(store->read(name)), std::nullopt);
    must(store->write(name, "sécret"));
    EXPECT_EQ(must(store->read(name)), "sécret");

    CREDENTIALW* entry = nullptr;
    // Other programs look for the user name, a dot and the service, and for a secret in UTF-16:
    // two bytes a unit, hence the division of the size.
    ASSERT_TRUE(CredReadW(widen("jwt." + name.service).c_str(), CRED_TYPE_GENERIC, 0, &entry));
    EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t*>(entry->CredentialBlob), entry->CredentialBlobSize / 2),
              L"sécret");
    // Three bytes are no whole number of UTF-16 units, so reading must fail instead of giving a
    // damaged secret.
    entry->CredentialBlobSize = 3;
    CredWriteW(entry, 0);
    CredFree(entry);
    EXPECT_FALSE(store->read(name));

    // The second call finds nothing to remove and must succeed all the same.
    must(store->remove(name));
    must(store->remove(name));
    EXPECT_EQ(must(store->read(name)), std::nullopt);
}

TEST(WindowsPorts, AProbeTellsAListenerFromNone) {
    const test::FakeServer server;
    must(probe_loopback_port(server.port(), 10s));
    // Refused within less than the 2 s for which Windows would otherwise send the connection's SYN again.
    EXPECT_THAT(test::error_of(probe_loopback_port(1, 1s)), testing::HasSubstr("refused"));
    // Wine's table may hold no process ids, so only a stranger in it would be a fault.
    EXPECT_THAT(must(listeners_on_port(server.port())), testing::Each(process_id()));
}

TEST(WindowsOpener, NeverStartsAProgramByItsBareName) {
    // The Windows shell can resolve a bare name to a program, so the opener has to refuse it by
    // its form.
    EXPECT_EQ(test::error_of(open_externally("calc")), "not an address or an absolute path: calc");
}

}  // namespace
}  // namespace tw::platform
