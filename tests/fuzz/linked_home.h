#pragma once

#include <filesystem>

#include "base/text.h"
#include "support/temp_home.h"

namespace tw::fuzz {

/// A home whose Documents folder holds every kind of link. "private/key" lies outside the allowed folders.
class LinkedHome : public test::TempHome {
public:
    LinkedHome() {
        write("private/key", "key\n");
        write("Documents/sub/note", "note\n");
        std::filesystem::create_symlink("sub", *this / "Documents/in");
        std::filesystem::create_symlink("../private", *this / "Documents/out");
        std::filesystem::create_symlink("../private/new", *this / "Documents/dangling");
        std::filesystem::create_symlink("loop", *this / "Documents/loop");
        std::filesystem::create_symlink("../Documents/sub", *this / "private/back");
    }

    /// A fuzzer cannot guess the folder's name, so inputs write "~" for it.
    [[nodiscard]] std::string expand(std::string_view input) const { return replace_all(input, "~", to_text(path())); }
};

}  // namespace tw::fuzz
