/*
 * Exercises the commands that list folders, preview files, read images and open files, each
 * limited to a few root folders. Every test builds its own temporary home and writes just the
 * files it needs, which also decides which roots exist. Paths go in as text, and results or error
 * texts come back. The last test puts the same bad paths through all the file commands, so that
 * they refuse alike.
 */
#include "workspace/file_browser.h"

#include "support/results.h"
#include "support/temp_home.h"

namespace tw::workspace {
namespace {

using test::error_of;
using test::must;
using testing::AllOf;
using testing::AnyOf;
using testing::Contains;
using testing::Each;
using testing::EndsWith;
using testing::StartsWith;

TEST(FileBrowser, ListsFoldersFirstAndNamesWithoutRegardToCase) {
    const test::TempHome home;
    for (const std::string name : {"b/x", "A/x", "c.txt", "B.txt", "Ärger", "ähnlich"}) {
        home.write("Documents/" + name, "abc");
    }
    std::vector<std::string> shown;
    for (const auto& entry : must(list_dir(to_text(home / "Documents"))).entries) {
        shown.push_back(fmt::format("{} {} {}", entry.name, json::name_of(entry.kind), entry.size));
    }
    // The last pair is what proves that case is ignored: by bytes, "Ärger" would come before
    // "ähnlich", while the other names would sort the same either way. Folders show size 0
    // whatever they contain.
    EXPECT_THAT(
        shown,
        testing::ElementsAre("A dir 0", "b dir 0", "B.txt file 3", "c.txt file 3", "ähnlich file 3", "Ärger file 3"));
    // Desktop is an allowed root that was not created, so the error is about reading and not about
    // a forbidden path.
    EXPECT_THAT(error_of(list_dir(to_text(home / "Desktop"))), StartsWith("cannot read "));
}

TEST(FileBrowser, OnlyTheRootsThatExistAreOffered) {
    const test::TempHome home;
    const auto roots = [] { return list_allowed_roots(); };
    EXPECT_THAT(roots(), testing::IsEmpty());
    home.write("Downloads/x", "");
    // A root is offered if anything exists at its path, even a plain file.
    home.write("Documents", "not a folder, but there");
    // On Windows each root comes with either separator.
    EXPECT_THAT(roots(),
                AllOf(Contains(to_text(home / "Documents")),
                      Contains(to_text(home / "Downloads")),
                      Each(AnyOf(EndsWith("Documents"), EndsWith("Downloads")))));
}

// The whole order is b, e, a.txt, c.txt, d.txt. Offset 1 with limit 2 therefore spans the border
// between folders and files.
TEST(FileBrowser, APartOfAFolderIsTakenFromTheWholeOrder) {
    const test::TempHome home;
    for (const std::string name : {"d.txt", "b/x", "a.txt", "c.txt", "e/x"}) {
        home.write("Documents/" + name, "");
    }
    const auto names = [&](std::optional<std::uint64_t> offset, std::optional<std::uint64_t> limit) {
        const auto listing = must(list_dir(to_text(home / "Documents"), offset, limit));
        std::vector<std::string> shown{fmt::format("{} of {}", listing.offset, listing.total)};
        for (const auto& entry : listing.entries)
            shown.push_back(entry.name);
        return shown;
    };
    EXPECT_THAT(names(1, 2), testing::ElementsAre("1 of 5", "e", "a.txt"));
    EXPECT_THAT(names(4, 10), testing::ElementsAre("4 of 5", "d.txt"));
    // An offset past the end is brought back to the total, so 9 is reported as 5, with no entries.
    EXPECT_THAT(names(9, 1), testing::ElementsAre("5 of 5"));
    EXPECT_THAT(names({}, 0), testing::ElementsAre("0 of 5"));
}

TEST(FileBrowser, APreviewIsCutAtItsLimit) {
    const test::TempHome home;
    const auto file = to_text(home.write("Documents/a.txt", "aé"));
    // The text has 3 bytes, since "é" takes two. A limit of 2 cuts it in half, and the leftover
    // byte becomes U+FFFD. A limit of exactly 3 cuts nothing, and the largest possible number must
    // not overflow.
    const std::vector<std::tuple<std::optional<std::uint64_t>, std::string, bool>> cases = {
        {0, "", true}, {2, "a\uFFFD", true}, {3, "aé", false}, {UINT64_MAX, "aé", false}, {std::nullopt, "aé", false}};
    for (const auto& [limit, content, truncated] : cases) {
        const auto preview = must(read_preview(file, limit));
        EXPECT_EQ(std::tie(preview.content, preview.truncated), std::tie(content, truncated));
        // The size is that of the whole file, even where the content was cut.
        EXPECT_EQ(preview.bytes, 3);
    }
}

TEST(FileBrowser, ReadsImagesOfKnownTypesUpToTheCap) {
    const test::TempHome home;
    const auto image = [&](const std::string& name, std::size_t size) {
        return read_image(to_text(home.write("Downloads/" + name, std::string(size, 'a'))));
    };
    const auto photo = must(image("photo.JPG", 1));
    // The type is chosen by extension without regard to case, and the error for "notes.TXT" below
    // shows it in lower case.
    EXPECT_EQ(photo.mime, "image/jpeg");
    EXPECT_EQ(photo.data_base64, "YQ==");
    // The cap is 5 * 1024 * 1024 bytes and is itself allowed; one byte more is refused.
    EXPECT_EQ(must(image("full.png", 5242880)).bytes, 5242880);
    EXPECT_EQ(error_of(image("over.png", 5242881)), "image too large: 5242881 bytes (cap 5242880 bytes)");
    EXPECT_EQ(error_of(image("notes.TXT", 1)), "unsupported image extension: .txt");
    EXPECT_EQ(error_of(image("README", 1)), "unsupported image extension: .");
}

TEST(FileBrowser, EveryFileCommandRefusesWhatIsNoFileInTheRoots) {
    const test::TempHome home;
    // Named as an image so that read_image refuses it for its place and not for its type.
    const auto outside = to_text(home.write("private.png", "x"));
    home.write("Documents/a.txt", "x");
    // Opening is called for real here, so use this only with paths that must be refused.
    const auto errors = [](const std::string& path) {
        return std::vector{
            error_of(read_preview(path, {})), error_of(read_image(path)), error_of(open_file_externally(path))};
    };
    const auto refused = EndsWith(" is outside the allowed paths (Documents, Desktop, Downloads, TW workspace)");
    EXPECT_THAT(errors(outside), testing::Each(refused));
    // The path begins inside a root but leads to the home folder, so ".." has to be resolved
    // before the roots are compared.
    EXPECT_THAT(error_of(list_dir(to_text(home / "Documents/.."))), refused);
    EXPECT_THAT(errors(" "), testing::Each("path error: path is empty"));
    // Documents has no image extension, yet read_image also answers that it is a directory, so
    // that check comes before the one for the type.
    EXPECT_THAT(errors(to_text(home / "Documents")), testing::Each(EndsWith("Documents is a directory")));
    EXPECT_THAT(errors(to_text(home / "Documents/gone.png")), testing::Each(StartsWith("cannot stat ")));
}

}  // namespace
}  // namespace tw::workspace
