#pragma once

// Writes deploy-task journal entries (DeployTaskJournal.h) as the wide text of the journal's
// "Data" column, in the form that DeployTaskJournalReader.h reads.

#include "base/deploy/xml/DeployTaskJournal.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

// One element of the writer's list: an unsuccessful file, or an error or warning.
struct SDeployTaskJournalItem
{
    bool isMessage = false;
    // The time and text of a message.
    std::int64_t time = 0;
    std::wstring message;
    // The file of an item that is no message.
    SDeployTaskUnsuccessfulFile file;

    bool operator==(const SDeployTaskJournalItem&) const = default;
};

// The list positions the writer visits at most, files and messages together: a position past
// this is not written (see WriteErrorLists).
inline constexpr std::size_t kMaxDeployTaskJournalItems = 501;

// An entry of type 1: the summary and the items.
std::wstring WriteDeployTaskJournalToXml(const SDeployTaskFinishedData& summary,
                                         const std::vector<SDeployTaskJournalItem>& items);
// An entry of type 0: the summary alone.
std::wstring WriteDeployTaskFinishedDataToXml(const SDeployTaskFinishedData& summary);

// The steps of the two, on a document.

// Adds the root "NKEZXML" when the document is empty and appends a "KEZApplication" to its
// first root "NKEZXML"; returns that application.
pugi::xml_node CreateDeployTaskJournalEnvelope(pugi::xml_document& document);
// Replaces the application's "JournalType".
void WriteJournalType(pugi::xml_document& document, std::int32_t type);
// Replaces the application's "FinishedData" with the summary's fields.
void WriteFinishedData(pugi::xml_document& document, const SDeployTaskFinishedData& summary);
// Replaces "ErrorFiles" in "FinishedData" and appends "ErrorMessages": first the files among the
// items, then the messages, in list order. One count of positions runs through both passes and
// the writing stops for good after kMaxDeployTaskJournalItems positions, so a long list loses
// its messages first; "ErrorMessages" is left out when the first pass already stopped. Nothing
// is written without "FinishedData".
void WriteErrorLists(pugi::xml_document& document, const std::vector<SDeployTaskJournalItem>& items);

// The "EM" of a file: the text of its error code and its message, joined by " : " when both
// are there and differ.
std::wstring GetUnsuccessfulFileErrorText(const SDeployTaskUnsuccessfulFile& file);
// The client library's text of an error code; empty for 0 and every code without one.
std::wstring GetDbErrorText(std::int32_t code);
// The name of a server object type; empty for codes without one.
std::wstring GetObjectTypeName(std::uint16_t objectType);
// The text in UTF-8 without double quotes, apostrophes, "<", ">" and "&".
std::string StripXmlSpecialChars(const std::wstring& text);
