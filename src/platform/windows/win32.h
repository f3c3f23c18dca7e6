#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

/// What every file of the Windows backend needs.
namespace tw::platform {

/// Owns a handle. Windows has two values for "none"; both are null here.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~Handle() { close(); }

    [[nodiscard]] HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    void close() {
        if (handle_ != nullptr) CloseHandle(std::exchange(handle_, nullptr));
    }

private:
    HANDLE handle_ = nullptr;
};

struct LocalDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

/// Owns memory that the system allocated for its answer.
template <class T>
using LocalMemory = std::unique_ptr<T, LocalDeleter>;

/// A failure with the system's text for `code`.
tl::unexpected<Error> fail_win32(DWORD code = GetLastError());

/// UTF-8 to UTF-16 and back. What is not valid becomes U+FFFD.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

/// What one read or write of a file or pipe moves at the most.
inline constexpr std::size_t kLargestTransfer = 16 * 1024 * 1024;

/// Writes all of `bytes`, in as many calls as it takes.
Result<void> write_all(const Handle& file, std::string_view bytes);

/// An event that stays set until it is reset.
Result<Handle> create_event();

/// Whether an event is set, or a process has ended.
inline bool is_signalled(HANDLE handle) {
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

/// `path` as the system's calls take it: an absolute path gets the `\\?\` form (`\\?\UNC\` for a share), which lifts
/// the limit of 260 characters that Windows otherwise keeps unless the machine's `LongPathsEnabled` is set. That form
/// is for calls only: what is shown or given back is in the everyday form, as `without_verbatim_prefix` makes it.
std::wstring long_form(const std::filesystem::path& path);

/// Calls `fill(buffer, size)` with a growing buffer, until the length it answers fits. A length of 0 is a failure.
template <class Fill>
Result<std::wstring> query_text(const Fill& fill) {
    for (std::wstring text(MAX_PATH, L'\0');; text.resize(2 * text.size())) {
        const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0) return fail_win32();
        if (length < text.size()) return text.substr(0, length);
    }
}

}  // namespace tw::platform
