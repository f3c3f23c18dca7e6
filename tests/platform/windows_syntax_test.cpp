/*
 * Feeds literal strings to the functions that know the Windows rules for command lines, paths,
 * file names and registry output, and compares what they return. A command line that would not
 * reach the program unchanged has to be quoted or refused, a bad file name gives an error that
 * quotes the name, and registry text comes back as a flag or a word. The registry output is made
 * up by the test, so no case depends on what a machine has installed.
 */
#include "platform/windows_syntax.h"

#include "support/results.h"

namespace tw::platform {
namespace {

using test::error_of;
using test::must;

TEST(WindowsCommandLine, QuotesWhatAProgramWouldOtherwiseSplitOrLose) {
    const std::pair<std::string, std::string> cases[] = {
        {R"(C:\plain\)", R"(C:\plain\)"},
        {"", R"("")"},
        {"two words", R"("two words")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\a b\)", R"("C:\a b\\")"},
        {R"(a\\"b)", R"("a\\\\\"b")"},
    };
    for (const auto& [argument, written] : cases) {
        EXPECT_EQ(must(windows_command_line("a b.exe", {argument})), R"("a b.exe" )" + written);
    }
    // The last argument, true, joins the arguments as they stand, so the inner quotes get no
    // backslash. After /S, cmd strips just the first and the last quote of what follows /C, which
    // leaves echo "a b".
    EXPECT_EQ(must(windows_command_line("cmd", {"/S", "/C", R"("echo "a b"")"}, true)), R"("cmd" /S /C "echo "a b"")");
}

// Windows runs a batch file through cmd, which reads the line again by its own rules: & starts a
// second command and %PATH% is replaced even between quotes. Such an argument is refused, not
// escaped, while a plain space is still allowed.
TEST(WindowsCommandLine, NoArgumentOfABatchFileBecomesACommand) {
    // Case and trailing dots and spaces must not hide the extension, since Windows drops them and
    // would open run.cmd for the third name.
    for (const auto* program : {"run.bat", "RUN.CMD", "run.cmd. ."}) {
        EXPECT_TRUE(windows_command_line(program, {"a b"})) << program;
        for (const auto* argument : {"a&calc", "\"", "%PATH%", "a\nb"}) {
            EXPECT_FALSE(windows_command_line(program, {argument})) << program << " " << argument;
        }
    }
}

// A drive needs its separator too: C:a.txt depends on the current folder of drive C, and \Users on
// the current drive. A digit is no drive letter.
TEST(WindowsPath, IsAbsoluteOnlyWithADriveOrAHost) {
    for (const auto* path : {R"(C:\)", "c:/a", R"(\\host\share)", R"(\\?\C:\a)"}) {
        EXPECT_TRUE(is_windows_absolute(path)) << path;
    }
    for (const auto* path : {"", "C:", "C:a.txt", R"(\Users)", "/Users", R"(a\b)", R"(1:\a)"}) {
        EXPECT_FALSE(is_windows_absolute(path)) << path;
    }
}

// A volume name has no shorter form, so its prefix has to stay.
TEST(WindowsPath, LosesItsVerbatimPrefixOnlyWhereItStaysTheSamePlace) {
    EXPECT_EQ(without_verbatim_prefix(R"(\\?\C:\a)"), R"(C:\a)");
    EXPECT_EQ(without_verbatim_prefix(R"(\\?\UNC\host\a)"), R"(\\host\a)");
    EXPECT_EQ(without_verbatim_prefix(R"(\\?\Volume{1}\a)"), R"(\\?\Volume{1}\a)");
}

TEST(WindowsName, RefusesDevicesWhatWindowsWouldDropAndForbiddenCharactersAndSaysWhichName) {
    // A device is recognised by what comes before the first dot, without trailing spaces and in
    // either case, so nul.tar.gz and "prn .log" both count. Superscript digits count as digits
    // after COM and LPT. The errors show the name escaped, and the NUL case passes its length
    // because the text would otherwise end at the NUL.
    const std::pair<std::string, std::string> refused[] = {
        {"con", "\"con\" is the name of a device on Windows"},
        {"CON.txt", "\"CON.txt\" is the name of a device on Windows"},
        {"nul.tar.gz", "\"nul.tar.gz\" is the name of a device on Windows"},
        {"Aux", "\"Aux\" is the name of a device on Windows"},
        {"prn .log", "\"prn .log\" is the name of a device on Windows"},
        {"COM1", "\"COM1\" is the name of a device on Windows"},
        {"lpt9.log", "\"lpt9.log\" is the name of a device on Windows"},
        {"COM\u00B9", "\"COM\u00B9\" is the name of a device on Windows"},
        {"lpt\u00B3.txt", "\"lpt\u00B3.txt\" is the name of a device on Windows"},
        {"trail.", "\"trail.\" ends with a dot or a space, which Windows would drop from the name"},
        {"trail ", "\"trail \" ends with a dot or a space, which Windows would drop from the name"},
        {"..", "\"..\" ends with a dot or a space, which Windows would drop from the name"},
        {"a<b", "\"a<b\" holds \"<\", which Windows does not allow in a name"},
        {"a\"b", R"("a\"b" holds "\"", which Windows does not allow in a name)"},
        {"a:b", "\"a:b\" holds \":\", which Windows does not allow in a name"},
        {"a\\b", R"("a\\b" holds "\\", which Windows does not allow in a name)"},
        {"a\tb", R"("a\tb" holds "\t", which Windows does not allow in a name)"},
        {std::string("a\0b", 3), R"("a\0b" holds "\0", which Windows does not allow in a name)"},
        {"", "an empty name is not a file name on Windows"},
    };
    for (const auto& [name, error] : refused) {
        EXPECT_EQ(error_of(check_windows_name(name)), error);
    }
    // Near misses: a device number is one digit from 1 to 9, so COM10 and COM0 are ordinary names,
    // and the full-width letters are other characters than those of con.
    for (const auto* fine :
         {"con-fig", "console", "COM10", "COM0", "LPT", "nul_", "a.b.c", ".profile", "Grüße 日本", "ｃｏｎ"}) {
        EXPECT_TRUE(check_windows_name(fine)) << fine;
    }
    for (const char* forbidden : {"?", "*", "|", ">", "/", "\x1f"}) {
        EXPECT_FALSE(check_windows_name(std::string("a") + forbidden)) << forbidden;
    }
}

TEST(Registry, AFlagIsSetWhenRegShowsOneAndATextIsItsFirstWord) {
    const auto query = [](std::string_view name, std::string_view type, std::string_view value) {
        return fmt::format(
            "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Tidewell\r\n    {}    {}    {}\r\n\r\n", name, type, value);
    };
    const std::string missing = "ERROR: The system was unable to find the specified registry key or value.\r\n";
    EXPECT_TRUE(reg_shows_one(query("VoiceStackInstalled", "REG_DWORD", "0x1")));
    // Any value but zero counts as set, not just 0x1.
    EXPECT_TRUE(reg_shows_one(query("VoiceStackInstalled", "REG_DWORD", "0x10")));
    EXPECT_FALSE(reg_shows_one(query("VoiceStackInstalled", "REG_DWORD", "0x0")));
    EXPECT_FALSE(reg_shows_one(missing));

    EXPECT_EQ(reg_text_value(query("VoiceStackBuild", "REG_SZ", "26100.1\tpreview build"), "VoiceStackBuild"),
              "26100.1");
    // An empty value, one of another type and a missing one all give empty text, so a caller can't
    // tell them apart.
    EXPECT_EQ(reg_text_value(query("VoiceStackBuild", "REG_SZ", ""), "VoiceStackBuild"), "");
    EXPECT_EQ(reg_text_value(query("VoiceStackBuild", "REG_DWORD", "0x1"), "VoiceStackBuild"), "");
    EXPECT_EQ(reg_text_value(missing, "VoiceStackBuild"), "");
}

}  // namespace
}  // namespace tw::platform
