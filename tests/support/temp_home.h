#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/files.h"

namespace tw::test {

/// An empty home folder for one test. While it lives, every folder that Tidewell resolves lies inside it and none of
/// Tidewell's own variables is set. Afterwards the environment is as before, whatever the test did to it.
class TempHome {
public:
    TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    ~TempHome();

    [[nodiscard]] const Path& path() const { return folder_.path(); }
    Path operator/(std::string_view relative) const { return path() / to_path(relative).make_preferred(); }

    /// Writes a file, with its folders, and returns its path.
    Path write(std::string_view relative,
               std::string_view content,
               platform::Access access = platform::Access::Usual) const;

    /// What has been written to the application log.
    [[nodiscard]] std::string log() const;

private:
    platform::TemporaryFolder folder_;
    platform::Environment saved_;
};

/// Waits until `condition` holds. False when it has not after a time far beyond what any test needs.
bool eventually(const std::function<bool()>& condition);

}  // namespace tw::test
