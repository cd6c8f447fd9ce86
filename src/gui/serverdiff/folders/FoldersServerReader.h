#pragma once

// Reading the folders and projects of a server side: the whole tree from the root, each
// object's content before the object, with its full path ("A/B": the names from the top,
// joined by "/"). Each level is taken whole before going down, so no enumeration of the
// client library runs inside another one's callback; the depth of the tree bounds the
// recursion.

#include "base/platform/kezdbi/VDBFD.h"

#include <cstdint>
#include <functional>
#include <string>

class CKezDbI;

namespace kez::serverdiff {

// False from the visitor ends the reading.
using FolderVisitor = std::function<bool(const VDBFD& record, const std::wstring& path)>;
using ReadStopTest = std::function<bool()>;

// The number of folders and projects of the server.
std::uint64_t CountServerFolders(const CKezDbI& session);

// request: the request flags of the compared properties (the size is added). False when the
// reading was ended by stop or by the visitor.
bool ReadServerFolders(const CKezDbI& session, std::uint32_t request, const ReadStopTest& stop,
                       const FolderVisitor& visit);

} // namespace kez::serverdiff
