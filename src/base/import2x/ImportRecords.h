#pragma once

// The vocabulary of the 2.x import: file types, size classes, engine priorities, the
// per-file records that travel between the dialog, the load balancer and the engine
// threads, and the analysis and import result codes.

#include <cstdint>
#include <list>
#include <string>

class CFileManagerFile;

enum EImportFileType : std::uint8_t
{
    eImportFileTypeImage = 0,
    eImportFileTypeMaterial = 1,
    eImportFileTypeFont = 2,
    eImportFileTypeGeometry = 3,
    eImportFileTypeScene = 4,
    eImportFileTypeArchive = 5,
    eImportFileTypeUnknown = 6,
    eImportFileTypeFolder = 20,
    eImportFileTypeNone = 255,
};

// The file codes that every per-type count and list runs over, in this order.
inline constexpr EImportFileType g_aeImportFileCodes[6] = {eImportFileTypeImage, eImportFileTypeMaterial,
                                                           eImportFileTypeFont,  eImportFileTypeGeometry,
                                                           eImportFileTypeScene, eImportFileTypeUnknown};

// Shown as "Special".
enum EImportSpecial : std::uint8_t
{
    eImportSpecialSmallFile = 1,
    eImportSpecialMediumFile = 2,
    eImportSpecialBigFile = 3,
    eImportSpecialSmallFont = 4,
    eImportSpecialMediumFont = 5,
    eImportSpecialBigFont = 6,
    eImportSpecialNone = 255,
};

enum EImportPriority : std::uint8_t
{
    eImportPriorityNone = 255,
    eImportPriorityBelowNormal = 0,
    eImportPriorityNormal = 1,
    eImportPriorityAboveNormal = 2,
    eImportPriorityHigh = 5,
    eImportPriorityRealtime = 9,
};

// Null markers of the result rows.
inline constexpr std::uint8_t g_ucImportNullCode = 255;
inline constexpr std::uint16_t g_usImportNullPort = 65535;
inline constexpr std::uint32_t g_uiImportNullSize = 4294967295u;

// Analysis results (SFileToAnalyze::result). Every code but 0 and 1 is a failed analysis.
inline constexpr std::int32_t g_iAnalysisOk = 0;
inline constexpr std::int32_t g_iAnalysisReferencesMissing = 1;
inline constexpr std::int32_t g_iAnalysisNotAnalysed = 2;
inline constexpr std::int32_t g_iAnalysisInvalidName = -12;
// Set by the engine thread: the engine is gone, or did not answer in time.
inline constexpr std::int32_t g_iResultEngineGone = 98;
inline constexpr std::int32_t g_iResultTimedOut = 99;
// Import results set by the engine thread: an unreadable answer, a code not in the table.
inline constexpr std::int32_t g_iImportUnreadableAnswer = 96;
inline constexpr std::int32_t g_iImportUnknownCode = 97;

// One file chosen for the import.
struct FileInfo
{
    std::wstring path;
    std::uint32_t size = 0;

    // The paths' UTF-16 code units one by one, case-sensitive, a prefix first.
    bool operator<(const FileInfo& other) const;
};

// Orders sets of FileInfo pointers by the records; null records are internal errors.
struct FileInfoPtrLess
{
    bool operator()(const FileInfo* a, const FileInfo* b) const;
};

// One analysis job: made, hung on the analysis thread and freed by the load balancer; the
// engine thread fills the counters, the missing references and the result.
struct SFileToAnalyze
{
    std::uint32_t uiImages = 0;
    std::uint32_t uiMaterials = 0;
    std::uint32_t uiFonts = 0;
    std::uint32_t uiGeometries = 0;
    std::uint32_t uiScenes = 0;
    std::uint32_t uiUnknowns = 0;
    // Raised once for every reference the engine reports, whatever its type.
    std::uint32_t uiAll = 0;
    std::list<std::wstring> lstMissing;
    // The entry in the load balancer's file manager of files to analyse; not owned.
    const CFileManagerFile* pFile = nullptr;
    std::uint32_t uiSize = 0;
    std::int32_t iResult = 0;
    // The type the file was chosen with (from its folder).
    EImportFileType eType = eImportFileTypeUnknown;
    // The type of the file's own kind as the engine found it (images, materials, fonts,
    // geometries and scenes); eImportFileTypeNone until the engine named the file itself.
    EImportFileType eFoundType = eImportFileTypeNone;
};

// One import job, likewise.
struct SFileToImport
{
    // The full path, with the root path.
    std::wstring strFile;
    // The object's identifier with success and with -26, -25 and -20 (the engine's detail then).
    std::wstring strUUID;
    std::int32_t iResult = 0;
    // The engine's raw code, kept for the result 97.
    std::int32_t iReceivedErrorCode = 0;
    std::uint32_t uiSize = 0;
    EImportFileType eType = eImportFileTypeUnknown;
    std::uint8_t ucLevel = 0;
};
