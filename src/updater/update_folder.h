#pragma once

#include <string_view>

/// What the folder of an update that waits to be installed holds, by name.
namespace tw::updater {

/// The folder's name begins with this; nothing else is ever removed as an update's folder.
inline constexpr std::string_view kFolderPrefix = "tidewell-update-";

/// The verified package.
inline constexpr std::string_view kPackageFile = "Tidewell-setup.msi";

/// msiexec's log, once it has run.
inline constexpr std::string_view kLogFile = "Tidewell-setup.log";

/// The copy of Tidewell in the package's folder that runs the installation.
inline constexpr std::string_view kStepProgram = "Tidewell-install.exe";

}  // namespace tw::updater
