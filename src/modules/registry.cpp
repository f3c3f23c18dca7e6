/*
 * Reads module folders into two maps, one of modules that can be called and one of damaged ones.
 * `scan` reads the manifests for both the user's folder and the shipped one, and the callbacks it
 * is given decide what is registered, noted or passed over. Each map has its own lock, and the two
 * are not held together. Queries return copies, which stay valid when another thread replaces the
 * entry. The user's folder has to be opened first, because shipped modules give way to ids already
 * taken.
 */
#include "modules/registry.h"

#include "base/function_ref.h"
#include "modules/paths.h"
#include "modules/swap.h"
#include "platform/files.h"
#include "platform/log.h"

namespace tw::modules {
namespace {

using platform::print_error;

/// Gives `take` each module of `folder` in listing order, and `skip` the invalid ones, which it logs where they come.
Result<void> scan(const Path& folder,
                  std::string_view log_prefix,
                  FunctionRef<void(ModuleEntry)> take,
                  FunctionRef<void(const Path&, const Error&)> skip) {
    TW_TRY(const auto paths, platform::list_folder(folder));
    for (const auto& path : paths) {
        // A prepared folder or a backup can hold a valid manifest too, and would be registered
        // under the id of the installed module.
        if (!platform::is_folder(path) || is_work_folder(to_text(path.filename()))) continue;
        if (auto manifest = read_module_manifest(path)) {
            take({path, std::move(*manifest)});
        } else {
            print_error("[modules] {}skipping invalid module at {}: {}", log_prefix, display(path), manifest.error());
            skip(path, manifest.error());
        }
    }
    return {};
}

std::string describe(const ModuleEntry& entry) {
    return fmt::format(
        "id={} version={} path={}", entry.manifest.id, entry.manifest.version, display(entry.install_dir));
}

InstalledModuleInfo info_of(const ModuleEntry& entry) {
    const auto& manifest = entry.manifest;
    // `installed` keeps its default, true, since only registered modules are listed.
    return {.id = manifest.id,
            .name = manifest.name,
            .subtitle = manifest.subtitle,
            .version = manifest.version,
            .description = manifest.description,
            .install_dir = display(entry.install_dir),
            .commands = manifest.commands,
            .ui_hooks = manifest.ui_hooks,
            .author = manifest.author,
            .publisher_icon = manifest.publisher_icon};
}

}  // namespace

void ModuleRegistry::insert(ModuleEntry entry) {
    const auto id = entry.manifest.id;
    {
        const auto damaged = damaged_.lock();
        // Damaged modules are keyed by folder name, so the manifest's id is not used here. The
        // whole path must match as well: a shipped module in another folder named "notes" does not
        // clear the note on the user's damaged "notes".
        const auto here = damaged->find(display(entry.install_dir.filename()));
        if (here != damaged->end() && here->second.install_dir == display(entry.install_dir)) damaged->erase(here);
    }
    entries_.lock()->insert_or_assign(id, std::move(entry));
}

void ModuleRegistry::remove(const std::string& id) {
    // One id can be in both maps, when a shipped module stands in for the user's damaged copy.
    // Files are not touched.
    damaged_.lock()->erase(id);
    entries_.lock()->erase(id);
}

void ModuleRegistry::note_damaged(DamagedModule damaged) {
    // A copy, because the stored value must keep its own id for `damaged()`.
    auto id = damaged.id;
    damaged_.lock()->insert_or_assign(std::move(id), std::move(damaged));
}

std::vector<DamagedModule> ModuleRegistry::damaged() const {
    const auto damaged = damaged_.lock();
    std::vector<DamagedModule> listed;
    listed.reserve(damaged->size());
    for (const auto& [id, module] : *damaged) {
        listed.push_back(module);
    }
    return listed;
}

std::optional<ModuleEntry> ModuleRegistry::get(const std::string& id) const {
    const auto entries = entries_.lock();
    const auto found = entries->find(id);
    if (found == entries->end()) return std::nullopt;
    return found->second;
}

std::optional<ModuleCommand> ModuleRegistry::find_command(std::string_view command) const {
    const auto entries = entries_.lock();
    for (const auto& [id, entry] : *entries) {
        for (const auto& declared : entry.manifest.commands) {
            // The match is exact. The whole entry is copied, so that the caller can run the
            // module's program after the lock is released.
            if (declared.command == command) return ModuleCommand{entry, declared.action};
        }
    }
    return std::nullopt;
}

std::vector<InstalledModuleInfo> ModuleRegistry::list() const {
    const auto entries = entries_.lock();
    std::vector<InstalledModuleInfo> infos;
    for (const auto& [id, entry] : *entries) {
        infos.push_back(info_of(entry));
    }
    return infos;
}

void open_module_registry(ModuleRegistry& registry, const Path& folder) {
    const auto take = [&](ModuleEntry entry) {
        print_error("[modules] discovered: {}", describe(entry));
        registry.insert(std::move(entry));
    };
    const auto skip = [&](const Path& path, const Error& error) {
        // The folder's name serves as the id, as the manifest could not be read.
        registry.note_damaged({display(path.filename()), display(path), error.text});
    };
    const auto scanned = scan(folder, "", take, skip);
    if (!scanned) print_error("[modules] no modules dir at {} ({})", display(folder), scanned.error());
}

void discover_bundled_modules(ModuleRegistry& registry, const Path& folder) {
    std::size_t added = 0;
    std::size_t kept = 0;
    // A shipped module is mended only by mending the installation, which no page can offer.
    const auto skip = [](const Path& /*path*/, const Error& /*error*/) {};
    const auto take = [&](ModuleEntry entry) {
        // Only modules that can be called count as taken. If the user's copy is damaged, the
        // shipped one is registered in its stead, and the damage stays noted.
        if (registry.get(entry.manifest.id)) {
            print_error("[modules] bundled: id={} already user-installed — keeping user copy", entry.manifest.id);
            ++kept;
            return;
        }
        print_error("[modules] bundled discovered: {}", describe(entry));
        registry.insert(std::move(entry));
        ++added;
    };
    const auto scanned = scan(folder, "bundled: ", take, skip);
    if (!scanned) {
        print_error("[modules] no bundled modules dir at {} ({})", display(folder), scanned.error());
        return;
    }
    // With 3 user modules and 4 valid shipped ones, of which one id is taken, this says +3 new, 1
    // already installed, total 6. Invalid ones are in none of the counts.
    print_error("[modules] bundled discovery: +{} new, {} already user-installed (total now {})",
                added,
                kept,
                registry.count());
}

}  // namespace tw::modules
