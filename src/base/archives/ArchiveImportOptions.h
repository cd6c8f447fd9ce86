#pragma once

// The options of an import out of an archive, shared by the import worker, its preparation
// dialog and the import preferences: where the objects land, what happens to objects that
// exist already, what is kept of the archived objects, and the library mode word they make.

#include <cstdint>

class COptionsArchivesImport;

struct SArchiveImportOptions
{
    // COptionsArchivesImport::g_nImportMode* and g_nOverwriteMode*.
    int m_nImportMode = 2;
    int m_nOverwriteMode = 1;
    bool m_bOverwriteByName = false;
    bool m_bForceLinkNameCreation = true;
    bool m_bTryContinueAfterError = false;
    bool m_bKeepOldNames = false;
    bool m_bKeepCreateDate = false;
    bool m_bKeepModifyDate = false;
    bool m_bKeepFileOwner = false;
    bool m_bKeepAccessRights = false;
    bool m_bImportAddOns = false;
    bool m_bImportKeywords = false;

    // The two modes and the ten flags from the option group's values (its defaults where it
    // holds none).
    void LoadDefaults(const COptionsArchivesImport& options);
    // The mode word for CVDBArchive::SetMode.
    std::uint32_t GetModeBits() const;
};
