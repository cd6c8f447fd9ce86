#pragma once

// Reading the keywords of one side: a server's keyword table, or an archive's keyword list
// with counts of objects from elsewhere.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CKezDbI;

namespace kez::serverdiff {

// False from the visitor ends a server's reading.
using KeywordVisitor = std::function<bool(std::uint16_t id, const std::wstring& name, unsigned long count)>;

// Every keyword of the server in id order; false when the table could not be read.
bool ReadServerKeywords(const CKezDbI& session, const KeywordVisitor& visit);

// Every keyword of an archive's list (id to UTF-8 name) with its count; the visitor's answer
// does not end the list.
void ReadArchiveKeywords(const std::map<std::uint16_t, std::string>& keywords,
                         const std::function<unsigned long(std::uint16_t id)>& countOf, const KeywordVisitor& visit);

} // namespace kez::serverdiff
