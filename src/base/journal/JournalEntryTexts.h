#pragma once

// The display text of a journal entry's payload: the "Data" text of "sys_Journal", an XML
// document in the "NKEZXML" envelope. Deploy-task, Tavik statistics and import/export entries
// are rendered by their readers, every other payload by a walk over its elements. Stateless:
// every call works on its own document and may run on any thread.

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace NVXMLStringTranslator {

enum EJournalKind : int
{
    eKindDeployTaskJournal = 0,
    eKindTavikStatistic = 1,
    eKindImEx = 2,
    eKindGeneral = 3,
};

// False (display text empty) when the text does not mention "KEZApplication"; otherwise true
// with the display text, which is empty for a text that does not parse.
bool Translate(const std::wstring& text, std::wstring& displayText);

// By the "func" of the first "KEZApplication" of the version-1 envelope.
int GetJournalKind(const pugi::xml_document& document);

// The display texts of the three known kinds; empty when the payload cannot be read.
std::wstring GetDeployTaskJournalText(const std::wstring& text);
std::wstring GetTavikStatisticText(const std::wstring& text);
std::wstring GetImExText(const std::wstring& text);

// Collects the elements below the walk's start node: name, text, attributes and depth.
struct SGeneralStringTraverser : public pugi::xml_tree_walker
{
    struct SEntry
    {
        std::string m_strName;
        std::string m_strValue;
        bool m_bHasValue = false;
        bool m_bHasAttributes = false;
        std::int32_t m_iDepth = 0; // 0 for the children of the start node
        std::vector<std::pair<std::string, std::string>> m_vecAttributes;
    };

    // Entries kept from one walk; the rest of a larger document is passed over.
    static constexpr std::size_t kMaxEntries = 1000000;

    ~SGeneralStringTraverser() override = default;
    // Always true: the walk never stops early.
    bool for_each(pugi::xml_node& node) override;
    // One header line of the enclosing containers before each group of values; values as
    // "\tname: value", attributes as "\tname:" and "\t\tattribute = value" lines.
    std::wstring GetText() const;

    std::vector<SEntry> m_vecEntries;
};

} // namespace NVXMLStringTranslator
