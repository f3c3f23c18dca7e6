/*
 * Exercises the path rules, the guard built on them and the escaping used in messages. Most of the
 * rules take the system as an argument, so the Windows and Linux answers are both checked on
 * whichever machine runs the tests. The guard tests instead depend on the environment and on a
 * temporary home, which have to be set up before the guard is called.
 */
#include "tools/path_rules.h"

#include "base/utf8.h"
#include "support/results.h"
#include "support/temp_home.h"
#include "tools/escape.h"
#include "tools/path_guard.h"

namespace tw::tools {
namespace {

using platform::System;
using test::error_of;

TEST(PathRules, MapsTheOtherSystemsDrives) {
    EXPECT_EQ(map_drive("/mnt/c/Users/me/a.txt", System::Windows), R"(C:\Users\me\a.txt)");
    EXPECT_EQ(map_drive("/mnt/d/", System::Windows), R"(D:\)");
    // A drive needs a slash after its single letter, so this and /mnt/cd/x stay unchanged. The
    // other way, a bare "C:" gains the slash.
    EXPECT_EQ(map_drive("/mnt/c", System::Windows), "/mnt/c");
    EXPECT_EQ(map_drive("/mnt/cd/x", System::Windows), "/mnt/cd/x");
    EXPECT_EQ(map_drive(R"(C:\\Users\me)", System::Linux), "/mnt/c/Users/me");
    EXPECT_EQ(map_drive("C:", System::Linux), "/mnt/c/");
    EXPECT_EQ(map_drive("/mnt/c/x", System::Linux), "/mnt/c/x");
}

TEST(PathRules, OnWindowsEveryNameBelowTheRootMustBeOneWindowsKeeps) {
    for (const char* path : {R"(C:\Users\me\Documents\a.txt)",
                             R"(C:\a\.\..\b\\c\)",
                             R"(\\host\share\a)",
                             R"(\\?\C:\a)",
                             R"(\\?\UNC\host\share\a)",
                             "c:/a/b"}) {
        EXPECT_TRUE(check_names(path, System::Windows)) << path;
    }
    // The message names just the offending component, and an extension does not rescue a device
    // name.
    const std::pair<const char*, const char*> refused[] = {
        {R"(C:\Users\me\Documents\con.txt)", R"("con.txt" is the name of a device)"},
        {R"(C:\Users\me\Documents\trail.)", R"("trail." ends with a dot or a space)"},
        {R"(C:\Users\me\Documents\dir \a)", R"("dir " ends with a dot or a space)"},
        {"C:/Users/me/Documents/a?b", R"("a?b" holds "?")"},
        {R"(\\host\share\AUX)", R"("AUX" is the name of a device)"},
        {R"(\\?\C:\a\b.)", R"("b." ends with a dot or a space)"},
    };
    for (const auto& [path, error] : refused) {
        EXPECT_THAT(error_of(check_names(path, System::Windows)), testing::StartsWith(error)) << path;
        // The same names pass for Linux, because these limits belong to Windows.
        EXPECT_TRUE(check_names(path, System::Linux)) << path;
    }
}

TEST(PathRules, KnowsWhatIsAbsoluteOnWindows) {
    for (const char* path : {R"(C:\a)", "c:/", R"(\\server\share)", R"(\\?\C:\a)", R"(\\.\pipe)"}) {
        EXPECT_TRUE(is_absolute(path, System::Windows)) << path;
    }
    // "C:a.txt" depends on the drive's current folder, "\Users" lacks a drive, and "\\server"
    // lacks a share.
    for (const char* path : {"C:a.txt", "C:", R"(\Users)", "/Users", R"(docs\a.txt)", R"(\\server)"}) {
        EXPECT_FALSE(is_absolute(path, System::Windows)) << path;
    }
}

TEST(PathRules, ComparesWholeComponents) {
    const auto* root = R"(C:\Users\me/Documents)";
    for (const char* path : {R"(c:\Users\me\Documents)", R"(C:/Users//me\.\Documents\a)"}) {
        EXPECT_TRUE(is_inside(path, root, System::Windows)) << path;
    }
    // "Documents2" begins with the root's text but is another component. The drive letter's case
    // is ignored, while "users" and "Users" differ.
    for (const char* path : {R"(C:\Users\me\Documents2\a)", R"(C:\users\me\Documents\a)", R"(C:\Users\me)"}) {
        EXPECT_FALSE(is_inside(path, root, System::Windows)) << path;
    }
    // On Linux a backslash is an ordinary character, so "Documents\a" is one name and not a child
    // of Documents.
    EXPECT_FALSE(is_inside(R"(/home/Documents\a)", "/home/Documents", System::Linux));
    EXPECT_FALSE(is_inside("/home/Documents", "home/Documents", System::Linux));
}

TEST(PathRules, TellsPathsFromOtherWords) {
    for (const char* word : {"C:/x", "~/notes", " ~", "/tmp/", "/a.b", "/mnt/c/x"}) {
        EXPECT_TRUE(looks_like_path(word)) << word;
    }
    // A leading slash alone is not enough: "/tmp" and "/mnt/data/x.txt" do not count, although
    // "/tmp/" and "/a.b" do.
    for (const char* word : {"/tmp", "https://a.example/b.c", "~", "/", "/mnt/data/x.txt", "a/b.c"}) {
        EXPECT_FALSE(looks_like_path(word)) << word;
    }
}

TEST(PathGuard, ListsEachSystemsRoots) {
    const test::TempHome home;
    const auto roots = [](System system) {
        std::vector<std::string> texts;
        std::ranges::transform(allowed_roots(system), std::back_inserter(texts), to_text);
        return texts;
    };
    platform::set_env("HOME", "/h");
    platform::set_env("USERPROFILE", "U:");
    // Without this variable the workspace is derived from the profile: "U:" gives
    // U:\AppData\Local\tidewell\workspace.
    platform::unset_env("LOCALAPPDATA");
    EXPECT_THAT(
        roots(System::Linux),
        testing::ElementsAre("/h/Documents", "/h/Desktop", "/h/Downloads", "/h/.local/share/tidewell/workspace"));
    EXPECT_THAT(roots(System::Windows),
                testing::ElementsAre(R"(U:\Documents)",
                                     "U:/Documents",
                                     R"(U:\Desktop)",
                                     "U:/Desktop",
                                     R"(U:\Downloads)",
                                     "U:/Downloads",
                                     R"(U:\AppData\Local\tidewell\workspace)"));
}

TEST(PathGuard, RefusesTextThatIsNoAbsolutePath) {
    // The no-break space counts as blank too.
    EXPECT_EQ(error_of(normalize_user_path(" \u00a0", Quoting::Plain)), "path is empty");
    EXPECT_EQ(error_of(normalize_user_path(R"(docs\a)", Quoting::Plain)),
              R"(path must be absolute (got docs\a). Use the full path like C:\Users\you\Documents\file.txt)");
    EXPECT_THAT(error_of(normalize_user_path(R"(docs\a)", Quoting::Escaped)), testing::HasSubstr(R"("docs\\a")"));
    // The explicit length of 6 carries the NUL and the "b" after it, where a plain literal would
    // end at the NUL.
    EXPECT_EQ(error_of(normalize_user_path({"C:/a\0b", 6}, Quoting::Plain)), "path contains a NUL character");
    EXPECT_EQ(error_of(normalize_user_path(std::string(5000, '/'), Quoting::Plain)), "path is longer than 4096 bytes");
}

TEST(PathGuard, AllowsWhatIsOrWillBeUnderARoot) {
    const test::TempHome home;
    home.write("Documents/a.txt", "");
    // The last path leaves one root and enters another, so the place reached counts, not the way
    // there.
    for (const char* path : {"Documents", "Documents/a.txt", "Documents/new/er/b.txt", "Documents/../Desktop/x"}) {
        EXPECT_TRUE(assert_path_allowed(home / path, Quoting::Plain)) << path;
    }
    EXPECT_TRUE(assert_path_allowed(local_workspace_root() / "x", Quoting::Plain));
    // "Documents/new/../../x" comes out as x in the home, though "new" does not exist.
    for (const char* path : {"x", "Documents2/x", "Documents/..", "Documents/new/../../x"}) {
        EXPECT_FALSE(assert_path_allowed(home / path, Quoting::Plain)) << path;
    }
}

TEST(Escape, ShowsWhatCannotBeSeen) {
    // The é is visible and stays, while the combining accent and the zero-width space become code
    // points. Here the apostrophe is escaped as well, which utf8::quoted does not do.
    EXPECT_EQ(escaped_path(to_path("é \\\"'\t\n\x1b\u0301\u200b")), R"("é \\\"\'\t\n\u{1b}\u{301}\u{200b}")");
    EXPECT_EQ(utf8::quoted({"'\0", 2}), R"("'\0")");
}

}  // namespace
}  // namespace tw::tools
