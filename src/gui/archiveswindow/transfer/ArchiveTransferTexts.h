#pragma once

// The progress line texts the archive export and import windows make of the library's update
// messages.

#include "base/archives/VQZMArchiveUpdateReceiverWin.h"

#include <string>

// " - Object: <name>", or nothing when the entry has no name ("N/A" or empty).
std::wstring ArchiveProgressObjectPart(const SArchiveUpdateEntry& entry);
// The phase of a notification with the object part.
std::wstring ArchiveProgressNotifyText(const SArchiveUpdateRecord& record);
// "Error: <flag names>" with the object part.
std::wstring ArchiveProgressFileErrorText(const SArchiveUpdateRecord& record);
