#include "platform/entry_info.h"

#include "platform/windows/win32.h"

namespace tw::platform {

Result<EntryInfo> entry_info(const Path& path) {
    const Handle entry(CreateFileW(long_form(path).c_str(),
                                   0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr,
                                   OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
    FILE_STANDARD_INFO standard{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!entry || !GetFileInformationByHandleEx(entry.get(), FileStandardInfo, &standard, sizeof standard)) {
        return fail_win32();
    }
    // Other reparse points, such as the folders of a cloud drive, are what they seem.
    const bool is_link = GetFileInformationByHandleEx(entry.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
                         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                         IsReparseTagNameSurrogate(tag.ReparseTag);
    return EntryInfo{standard.Directory && !is_link, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart), is_link};
}

}  // namespace tw::platform
