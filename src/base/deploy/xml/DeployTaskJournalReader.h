#pragma once

// Reads deploy-task journal entries (DeployTaskJournal.h) from the wide text of the journal's
// "Data" column. The text is converted to UTF-8 and parsed in a CVXmlDocumentHolder, so a text
// beyond its cap does not parse. Nothing is reported: a text that does not parse, or that lacks
// the envelope, "FinishedData" or a field, reads as 0, the null UUID, empty texts and empty
// lists. Readers ignore elements and attributes they do not know and keep no state.

#include "base/deploy/xml/DeployTaskJournal.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most entries of each list a reader keeps. An agent writes at most 501 list items; a
// document with more entries than this is taken for damaged, and the whole entry reads as one
// that does not parse.
inline constexpr std::size_t kMaxDeployTaskJournalListEntries = 100000;

// Summary and both lists, replacing the entry's contents. False when the text did not parse or
// a list was over the cap (the entry is then empty).
bool ReadDeployTaskJournalFromXml(const std::wstring& data, SDeployTaskJournalEntry& entry);
// The summary only, replacing the caller's. False when the text did not parse.
bool ReadDeployTaskFinishedDataFromXml(const std::wstring& data, SDeployTaskFinishedData& summary);
// The application's "version" when the text is a deploy-task journal entry, else 0.
std::uint32_t GetDeployTaskJournalVersionFromXml(const std::wstring& data);

// The steps shared with the writer, on a parsed document.

// The first "KEZApplication" of the version-1 envelope; none when there is none.
pugi::xml_node GetFirstKezApplicationNode(const pugi::xml_document& document);
// Overwrites every field of the summary from "FinishedData".
void ReadFinishedData(const pugi::xml_document& document, SDeployTaskFinishedData& summary);
// Replaces both lists with the "EF" children of "ErrorFiles" and the "EE" children of
// "ErrorMessages". False, with both lists empty, when a list is over the cap.
bool ReadErrorLists(const pugi::xml_document& document, std::vector<SDeployTaskUnsuccessfulFile>& files,
                    std::vector<SDeployTaskErrorMessage>& messages);
// True when the application is "KezDb" / "KezQZDeployTaskJournal" with a "version" that is
// neither empty nor "0"; version receives that attribute read as atoi reads it (0 on failure).
bool CheckDeployTaskJournalApplication(const pugi::xml_document& document, std::uint32_t& version);
