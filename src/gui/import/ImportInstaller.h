#pragma once

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::import {

// Installs the import's seams: the abort hook that stops every running import without
// waiting for busy engines, the engine version check of the import pre-check, and the
// 2.x import dialog's host for the main frame and the servers' logout checks.
void InstallImportSeams();

// The Tavik import wizard: registers its messages, installs the main frame's seam of it and
// the Tavik popup's "&Import...", which opens it.
void InstallTavikImport(kez::shell::CFeatureWindowsTable& table);
void RemoveTavikImport(kez::shell::CFeatureWindowsTable& table);

} // namespace kez::import
