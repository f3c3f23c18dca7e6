/*
 * Checks how a module installs when Windows refuses to make symbolic links. `LinksRefused` finds
 * the program's import slot for `CreateSymbolicLinkW` and points it at a function that fails,
 * until its destructor puts the old address back. With that in place, the test installs archives
 * with links and expects either plain copies of the targets or an error that names the entry.
 */
#include <windows.h>

#include <cstring>

#include "crypto/hash.h"
#include "modules/fixture.h"

namespace tw::modules {
namespace {

using enum TarEntry::Kind;

/// The slot through which this program calls the system's function `name`, from its table of imports.
void** import_slot(const char* name) {
    // A null name gives the base address of the running executable, to which the offsets in the
    // tables below are added. Calls that other libraries make through their own tables are not
    // affected.
    auto* base = reinterpret_cast<std::byte*>(GetModuleHandleW(nullptr));
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const auto& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The list has no count; a descriptor whose `Name` is zero ends it.
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0;
         ++library) {
        // Two arrays run side by side: the first still holds the names after loading, the second
        // holds the addresses that the loader filled in. They must advance together, so that a
        // name's index finds its slot.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name, and its value is no offset that could be followed.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), name) == 0) {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    // The program does not import the function by name; `holds()` then reports false.
    return nullptr;
}

/// While it lives, this program's symbolic links fail as they do on a Windows without Developer Mode. Wine would
/// report them made, and make none.
class LinksRefused {
public:
    LinksRefused() : slot_(import_slot("CreateSymbolicLinkW")) {
        if (slot_ != nullptr) original_ = exchange(reinterpret_cast<void*>(&refuse));
    }
    // A copy's destructor would put the original back while the first object still lives.
    LinksRefused(const LinksRefused&) = delete;
    LinksRefused& operator=(const LinksRefused&) = delete;
    ~LinksRefused() {
        if (slot_ != nullptr) exchange(original_);
    }

    [[nodiscard]] bool holds() const { return slot_ != nullptr; }

private:
    // Calls arrive here through the slot, so the signature and calling convention must match those
    // of `CreateSymbolicLinkW`.
    static BOOLEAN WINAPI refuse(LPCWSTR /*link*/, LPCWSTR /*target*/, DWORD /*flags*/) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }

    void* exchange(void* function) {
        DWORD protection = 0;
        // The page with the slot may be read-only, so it is made writable for the exchange and
        // then given back its former protection. The last call also passes `&protection`, since
        // `VirtualProtect` fails without a place for the old value.
        VirtualProtect(slot_, sizeof function, PAGE_READWRITE, &protection);
        void* previous = std::exchange(*slot_, function);
        VirtualProtect(slot_, sizeof function, protection, &protection);
        return previous;
    }

    void** slot_;
    void* original_ = nullptr;
};

TEST_F(InstallerTest, WhereTheSystemRefusesLinksEachBecomesACopyOfWhatItLeadsToInsideTheModule) {
    const LinksRefused refused;
    // Without the replaced slot, the cases would test whatever this system does with links.
    ASSERT_TRUE(refused.holds());
    const auto victim = home.write("outside/victim", "safe");
    // Copies must not depend on the order of entries: `lib` comes before `bin/alias` yet holds its
    // copy too, and `first` gets the text of `third` through two links.
    const struct {
        std::vector<TarEntry> entries;
        std::vector<std::pair<std::string, std::string>> files;  ///< What the module then holds, or else
        std::string error;                                       ///< what the failure says.
    } cases[] = {
        {{{"bin/tool", "program"}, {"lib", "bin", SymbolicLink}, {"bin/alias", "tool", SymbolicLink}},
         {{"bin/alias", "program"}, {"bin/tool", "program"}, {"lib/alias", "program"}, {"lib/tool", "program"}}},
        {{{"first", "second", SymbolicLink}, {"second", "third", SymbolicLink}, {"third", "last"}},
         {{"first", "last"}, {"second", "last"}, {"third", "last"}}},
        {{{"SHA256SUMS", crypto::sha256_hex("x") + "  copy"}, {"copy", "file", SymbolicLink}, {"file", "x"}},
         {{"copy", "x"}, {"file", "x"}}},
        {{{"window", "x", SymbolicLink}, {"window", "replaces the link"}}, {{"window", "replaces the link"}}},
        {{{"door", to_text(victim), SymbolicLink}}, {}, "door: a link leads out of the module's folder"},
        {{{"up", "..", SymbolicLink}}, {}, "up: a link leads out of the module's folder"},
        {{{"self", ".", SymbolicLink}}, {}, "self: a link leads to a folder that holds it"},
        {{{"nowhere", "missing", SymbolicLink}}, {}, "nowhere: a link to missing, which is not in the module"},
        {{{"lib", "bin", SymbolicLink}, {"lib/new", "x"}}, {}, "lib/new: lib is a link, which this user may not make"},
    };
    for (int number = 0; auto [entries, files, error] : cases) {
        SCOPED_TRACE(number++);
        entries.push_back({"installer.json", manifest_text("1")});
        const auto result = installer.install_from_bytes("weather", tar_gz(entries));
        // Stands before the branch on `error`, so that it also covers the installs that fail.
        EXPECT_EQ(must(platform::read_file(victim)), "safe");
        if (!error.empty()) {
            EXPECT_THAT(error_of(result), HasSubstr(error));
            continue;
        }
        ASSERT_TRUE(result) << error_of(result);
        for (const auto& [name, content] : files) {
            // A file that is missing reads as "(none)", so the mismatch is reported under its name
            // and the loop goes on.
            EXPECT_EQ(platform::read_file(modules / "weather" / to_path(name)).value_or("(none)"), content) << name;
        }
    }
}

}  // namespace
}  // namespace tw::modules
