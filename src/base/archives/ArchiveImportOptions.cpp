#include "base/archives/ArchiveImportOptions.h"

#include "base/options/OptionsArchivesImport.h"

void SArchiveImportOptions::LoadDefaults(const COptionsArchivesImport& options)
{
    using O = COptionsArchivesImport;
    m_nImportMode = options.CopyValue<int>(O::idDefaultImportMode);
    m_nOverwriteMode = options.CopyValue<int>(O::idDefaultOverwriteMode);
    m_bOverwriteByName = options.CopyValue<bool>(O::idDefaultOverwriteByName);
    m_bForceLinkNameCreation = options.CopyValue<bool>(O::idDefaultForceLinkNameCreation);
    m_bTryContinueAfterError = options.CopyValue<bool>(O::idDefaultTryContinueAfterError);
    m_bKeepOldNames = options.CopyValue<bool>(O::idDefaultKeepOldNames);
    m_bKeepCreateDate = options.CopyValue<bool>(O::idDefaultKeepCreateDate);
    m_bKeepModifyDate = options.CopyValue<bool>(O::idDefaultKeepModifyDate);
    m_bKeepFileOwner = options.CopyValue<bool>(O::idDefaultKeepFileOwner);
    m_bKeepAccessRights = options.CopyValue<bool>(O::idDefaultKeepAccessRights);
    m_bImportAddOns = options.CopyValue<bool>(O::idDefaultImportAddOns);
    m_bImportKeywords = options.CopyValue<bool>(O::idDefaultImportKeywords);
}

std::uint32_t SArchiveImportOptions::GetModeBits() const
{
    std::uint32_t bits = 0x400;
    if (!m_bKeepOldNames)
        bits |= 0x100000;
    if (m_bOverwriteByName)
        bits |= 0x20000;
    if (m_bForceLinkNameCreation)
        bits |= 0x2000;
    if (m_bTryContinueAfterError)
        bits |= 0x800;
    if (m_bKeepCreateDate)
        bits |= 0x10;
    if (m_bKeepModifyDate)
        bits |= 0x40000;
    if (m_bKeepFileOwner)
        bits |= 0x20;
    if (m_bKeepAccessRights)
        bits |= 0x40;
    if (m_bImportAddOns)
        bits |= 0x10000;
    if (m_bImportKeywords)
        bits |= 0x80;
    if (m_nImportMode == COptionsArchivesImport::g_nImportModeRebuildOriginalStructure ||
        m_nImportMode == COptionsArchivesImport::g_nImportModeRebuildStructureUnderTargetFolder)
        bits |= 0x8000;
    if (m_nOverwriteMode == COptionsArchivesImport::g_nOverwriteModeOverwrite)
        bits |= 0x1;
    else if (m_nOverwriteMode == COptionsArchivesImport::g_nOverwriteModeDuplicate)
        bits |= 0x100;
    else
        bits |= 0x200;
    return bits;
}
