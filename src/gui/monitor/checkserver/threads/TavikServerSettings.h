#pragma once

// The importer settings of the server check and of the Tavik cleanup for one connected server.

#include "base/platform/tavik/TavikImporter.h"

#include <cstdint>
#include <optional>

namespace kez::monitor {

// "Kez QZ Tavik Server Check", the integrity level 4 and the server's connection text as the
// destination (no source), read from the server list under its lock; none when the server is
// no longer in the list (the importer is then not asked at all).
std::optional<TalmoQZImporterWrapper::SImporterSettingsNative> MakeTavikSettings(std::uint16_t serverId);

} // namespace kez::monitor
