/*
 * Turns the XML payload of a journal entry into text for display. Translate parses the payload to
 * learn its kind from "func", then either hands the original text to that kind's reader, which
 * parses it anew, or walks the parsed tree with SGeneralStringTraverser. The walk works in two
 * passes: for_each collects a flat list of elements in document order, and GetText rebuilds the
 * grouping from their depths. A reader that fails yields an empty text, while Translate still
 * returns true.
 */
#include "base/journal/JournalEntryTexts.h"

#include "base/deploy/xml/DeployTaskReportText.h"
#include "base/journal/JournalType.h"
#include "base/journal/VImExJournal.h"
#include "base/journal/VRestTavikStatisticJournal.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <cstring>

namespace NVXMLStringTranslator {

bool Translate(const std::wstring& text, std::wstring& displayText)
{
    displayText.clear();
    if (text.find(L"KEZApplication") == std::wstring::npos)
        return false;
    // The holder has to outlive the switch: the nodes walked in the default branch point into its
    // document.
    const CVXmlDocumentHolder holder(kez::utils::WideToUtf8(text), CVXmlDocumentHolder::eSourceText, false);
    switch (GetJournalKind(holder.GetDocument())) {
    case eKindDeployTaskJournal:
        displayText = GetDeployTaskJournalText(text);
        break;
    case eKindTavikStatistic:
        displayText = GetTavikStatisticText(text);
        break;
    case eKindImEx:
        displayText = GetImExText(text);
        break;
    default: {
        SGeneralStringTraverser traverser;
        // The walk starts at the first child of the top-level element and visits what lies below
        // it, so neither of these two is printed. If either is missing, start is empty and so is
        // the display text.
        pugi::xml_node start = holder.GetDocument().first_child().first_child();
        start.traverse(traverser);
        displayText = traverser.GetText();
        break;
    }
    }
    return true;
}

int GetJournalKind(const pugi::xml_document& document)
{
    const std::vector<pugi::xml_node> applications = GetKezApplicationNodes(document, 1);
    // No usable envelope and an unknown "func" both end as the general kind.
    if (applications.empty())
        return eKindGeneral;
    const std::wstring func = kez::utils::FromUtf8(applications.front().attribute("func").value());
    if (func == L"KezQZDeployTaskJournal")
        return eKindDeployTaskJournal;
    if (func == L"KezQZTavikStatisticJournal")
        return eKindTavikStatistic;
    if (func == L"KezQZImExJournal")
        return eKindImEx;
    return eKindGeneral;
}

std::wstring GetDeployTaskJournalText(const std::wstring& text)
{
    switch (GetJournalTypeFromXml(text)) {
    case 0:
        return GetDeployTaskFinishedDataText(text);
    case 1:
        // The leading :: selects the global function of the same name; without it this function
        // would call itself without end.
        return ::GetDeployTaskJournalText(text);
    default:
        return {};
    }
}

std::wstring GetTavikStatisticText(const std::wstring& text)
{
    CVRestTavikStatisticJournal reader;
    if (!reader.Parse(kez::utils::ToUtf8(text)))
        return {};
    return kez::utils::FromUtf8(reader.GetText());
}

std::wstring GetImExText(const std::wstring& text)
{
    CVImExJournal reader;
    if (!reader.Parse(kez::utils::ToUtf8(text)))
        return {};
    return kez::utils::FromUtf8(reader.GetText());
}

bool SGeneralStringTraverser::for_each(pugi::xml_node& node)
{
    switch (node.type()) {
    case pugi::node_element: {
        if (m_vecEntries.size() >= kMaxEntries)
            break;
        SEntry entry;
        entry.m_strName = node.name();
        entry.m_iDepth = depth();
        for (const pugi::xml_attribute& attribute : node.attributes())
            entry.m_vecAttributes.emplace_back(attribute.name(), attribute.value());
        entry.m_bHasAttributes = !entry.m_vecAttributes.empty();
        m_vecEntries.push_back(std::move(entry));
        break;
    }
    case pugi::node_pcdata:
        // The walk runs in document order, so the text of a plain value element arrives directly
        // after the element and belongs to the last entry.
        if (!m_vecEntries.empty()) {
            m_vecEntries.back().m_strValue = node.value();
            m_vecEntries.back().m_bHasValue = true;
        }
        break;
    default:
        break;
    }
    return true;
}

std::wstring SGeneralStringTraverser::GetText() const
{
    std::string out;
    // Holds the path for the next header line, as pointers into m_vecEntries, which does not
    // change during this call.
    std::vector<const SEntry*> containers;
    bool headerPrinted = false;
    for (const SEntry& entry : m_vecEntries) {
        // An element with neither text nor attributes counts as a container. With A (depth 0) and
        // B (depth 1) on the path, a container D at depth 1 replaces B and gives "A\D"; a
        // container E at depth 0, once the header is printed, clears the path and gives "E".
        if (!entry.m_bHasValue && !entry.m_bHasAttributes) {
            if (containers.empty() || entry.m_strName != containers.back()->m_strName) {
                if (!containers.empty()) {
                    if (headerPrinted && containers.back()->m_iDepth > entry.m_iDepth)
                        containers.clear();
                    else if (containers.back()->m_iDepth == entry.m_iDepth)
                        containers.pop_back();
                }
                containers.push_back(&entry);
            }
            // The next value needs a new header, also when a container of the same name is
            // repeated.
            headerPrinted = false;
            continue;
        }
        if (!headerPrinted) {
            for (std::size_t i = 0; i < containers.size(); ++i) {
                if (i != 0)
                    out += '\\';
                out += containers[i]->m_strName;
            }
            out += '\n';
            headerPrinted = true;
        }
        // Text takes precedence: the attribute lines are printed only for an element without text.
        if (entry.m_bHasValue) {
            out += '\t' + entry.m_strName + ": " + entry.m_strValue;
        } else {
            out += '\t' + entry.m_strName + ":\n";
            for (std::size_t i = 0; i < entry.m_vecAttributes.size(); ++i) {
                if (i != 0)
                    out += '\n';
                out += "\t\t" + entry.m_vecAttributes[i].first + " = " + entry.m_vecAttributes[i].second;
            }
        }
        out += '\n';
    }
    return kez::utils::Utf8ToWide(out);
}

} // namespace NVXMLStringTranslator
