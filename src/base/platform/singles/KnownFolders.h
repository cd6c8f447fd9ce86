#pragma once

#include <filesystem>

// The console's own folders (XDG base directories). An environment value that is
// empty or not absolute is ignored, as the XDG rules say. The functions that create
// return an empty path when the folder cannot be made.
namespace KezSingles {

// $HOME, else the password database's home folder.
std::filesystem::path GetHomeFolder();

// $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_CACHE_HOME with their defaults below the
// home folder; $XDG_RUNTIME_DIR has no default (empty).
std::filesystem::path GetXdgDataHome();
std::filesystem::path GetXdgConfigHome();
std::filesystem::path GetXdgCacheHome();
std::filesystem::path GetXdgRuntimeDir();

// The per-user data folder $XDG_DATA_HOME/kez-qz-manager (mode 0700 when created).
std::filesystem::path GetUserDataFolder(bool create);

// "LogFiles" inside the per-user data folder.
std::filesystem::path GetUserLogFilesFolder(bool create);

// The naming-service root: $KEZ_NAMING_ROOT, else "naming" in the per-user data folder.
std::filesystem::path GetNamingRoot(bool create);

// The current user's registry file $XDG_CONFIG_HOME/kez-qz-manager/registry.db; with
// create, its folder is made (mode 0700).
std::filesystem::path GetUserRegistryFile(bool createFolder);

// The local machine's registry folder: $KEZ_LOCAL_MACHINE_DIR, else /var/lib/kez-qz-manager.
std::filesystem::path GetLocalMachineFolder();

// The private per-user temp folder: "kez-qz-manager" in $XDG_RUNTIME_DIR, else
// "kez-qz-manager/tmp" in $XDG_CACHE_HOME; mode 0700, owned by this user; created.
std::filesystem::path GetPrivateTempFolder();
// The private temp folder's place in $XDG_CACHE_HOME, "kez-qz-manager/tmp", whether
// or not it exists; nothing is created. Empty without a cache folder.
std::filesystem::path GetCachePrivateTempFolder();

// The private crash-report folder "kez-qz-manager/crash" in $XDG_CACHE_HOME (kept across
// log-outs, unlike the runtime folder), else in $XDG_RUNTIME_DIR; mode 0700; created.
std::filesystem::path GetCrashReportFolder();

// Makes sure folder is a private folder of this user: created with mode 0700 when
// missing (parents as needed), else a real directory (no symlink) owned by this user
// that neither group nor others may write; a folder that others may read is narrowed
// to 0700. False, with errno set, when the folder cannot be made or is refused.
bool EnsurePrivateFolder(const std::filesystem::path& folder);

} // namespace KezSingles
