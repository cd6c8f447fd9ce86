#pragma once

// What the stand-in import engine reports as its version ("MAIN VERSION"), what the fault
// rule VERSION=old reports instead (below the console's minimum 3.98.0.21539), and the
// application name of its sessions and of the version tags of the objects it writes.

namespace kez::qzpeer {

constexpr char kImportEngineVersion[] = "3.99.0.22000";
constexpr char kImportEngineOldVersion[] = "3.97.0.20000";
constexpr char kImportEngineApplication[] = "kez-import-engine";

} // namespace kez::qzpeer
