#include "base/encoding.h"
#include "base/version.h"
#include "fuzz/fuzz.h"
#include "updater/minisign.h"

namespace tw::fuzz {
namespace {

// The secret half of this key signed this content with this comment, and was then thrown away.
constexpr std::string_view kKeyFile =
    "untrusted comment: x\nRWQxMjM0NTY3OHM4TTDqCk8tMsaxvrcYLiDxuwt9Gtk6huZ6NdwGghXs\n";
constexpr std::string_view kContent = "release";
constexpr std::string_view kComment = "version:1.2.0";

void check_versions(std::string_view first, std::string_view second) {
    const auto a = Version::parse(first);
    const auto b = Version::parse(second);
    if (a && b) REQUIRE((*a < *b) + (*a == *b) + (*b < *a) == 1);
}

}  // namespace

void check(std::string_view input) {
    const auto [signature, content] = halves(input);
    if (const auto comment = updater::verify_minisign(base64_encode(kKeyFile), base64_encode(signature), content)) {
        REQUIRE(content == kContent && *comment == kComment);
    }
    check_versions(signature, content);
}

}  // namespace tw::fuzz
