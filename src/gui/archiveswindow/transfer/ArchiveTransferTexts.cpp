/*
 * Turns the archive library's update records into the single progress line of the transfer
 * windows. The object part is shared by the notify and error texts, and the names arrive as UTF-8
 * and are converted for display.
 */
#include "gui/archiveswindow/transfer/ArchiveTransferTexts.h"

#include "base/archives/VQZMArchive.h"
#include "base/utilities/TextConversion.h"

std::wstring ArchiveProgressObjectPart(const SArchiveUpdateEntry& entry)
{
    // An empty name is first turned into "N/A", so both cases end in the same empty result.
    const std::wstring name = kez::utils::FromUtf8(entry.m_strName.empty() ? std::string("N/A") : entry.m_strName);
    return name == L"N/A" ? std::wstring() : L" - Object: " + name;
}

std::wstring ArchiveProgressNotifyText(const SArchiveUpdateRecord& record)
{
    std::wstring phase;
    CVQZMArchive::GetNotifyFlagsText(record.m_uiFlags, phase);
    return phase + ArchiveProgressObjectPart(record.m_entry);
}

std::wstring ArchiveProgressFileErrorText(const SArchiveUpdateRecord& record)
{
    return L"Error: " + kez::utils::FromUtf8(CVQZMArchive::GetNotifyFlagNames(record.m_uiFlags)) +
           ArchiveProgressObjectPart(record.m_entry);
}
