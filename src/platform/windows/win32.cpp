/*
 * Carries text, bytes and paths across the border to the Win32 calls, which take UTF-16 where the
 * rest of the program holds UTF-8. `widen` and `narrow` do the conversion, and the error texts and
 * path tests here go through `narrow`. System failures come back as values made by `fail_win32`,
 * not as exceptions.
 */
#include "platform/windows/win32.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "platform/windows_syntax.h"

namespace tw::platform {

// The default `code` is read at the caller, before `FormatMessageW` can change the thread's last
// error. System messages end with a line break, hence the trim.
tl::unexpected<Error> fail_win32(DWORD code) {
    std::array<wchar_t, 1024> message{};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr,
                                        code,
                                        0,
                                        message.data(),
                                        message.size(),
                                        nullptr);
    const auto text = narrow({message.data(), length});
    return fail("{} (os error {})", length == 0 ? "Unknown error" : trim(text), code);
}

std::wstring widen(std::string_view text) {
    // No character takes more units in UTF-16 than bytes in UTF-8.
    std::wstring wide(text.size(), L'\0');
    const auto size = static_cast<int>(text.size());
    if (size > 0) wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size));
    return wide;
}

std::string narrow(std::wstring_view text) {
    // A unit below U+10000 takes up to 3 bytes; a surrogate pair takes 4 for its two units, so 3
    // per unit is enough.
    constexpr int kMostBytesPerUnit = 3;
    std::string bytes(kMostBytesPerUnit * text.size(), '\0');
    const auto size = static_cast<int>(text.size());
    if (size == 0) return bytes;
    bytes.resize(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), kMostBytesPerUnit * size, nullptr, nullptr));
    return bytes;
}

Result<void> write_all(const Handle& file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // The cap also keeps the size within a DWORD: 40 MiB goes out as 16, 16 and 8. After a
        // failure, what earlier rounds wrote stays written.
        const auto size = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
        if (!WriteFile(file.get(), bytes.data(), size, &written, nullptr)) return fail_win32();
        bytes.remove_prefix(written);
    }
    return {};
}

std::wstring long_form(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    const bool is_device = text.starts_with(LR"(\\.\)");
    // Both prefixes are tested first because `is_windows_absolute` would take them for a host
    // name.
    if (text.starts_with(LR"(\\?\)") || is_device || !is_windows_absolute(narrow(text))) return text;
    // The system takes the long form as it stands, so the steps "." and "..", and "/", are dealt with here first.
    const auto full =
        query_text([&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(text.c_str(), size, buffer, nullptr); });
    if (!full) return text;
    if (full->starts_with(LR"(\\.\)")) return *full;  // A device, as "C:\a\NUL" is.
    // `\\host\share` loses its two backslashes and becomes `\\?\UNC\host\share`.
    if (full->starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full->substr(2);
    return LR"(\\?\)" + *full;
}

Result<Handle> create_event() {
    // Manual reset matters: the wait in `is_signalled` would clear an auto-reset event, and the
    // next look would find it unset.
    Handle event(CreateEventW(nullptr, /*bManualReset=*/TRUE, /*bInitialState=*/FALSE, nullptr));
    if (!event) return fail_win32();
    return event;
}

}  // namespace tw::platform
