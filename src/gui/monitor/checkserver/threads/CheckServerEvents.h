#pragma once

// The payloads of the server check's registered messages. Every lParam of
// CVThreadCheckServerCoordinator::m_stcuiEventMessage and of CVThreadFixErrors::m_stcuiEventMessage
// is one of these records, on the heap, owned by the receiving window from the moment it is
// posted (a message that is never delivered deletes its record, and with it what the record
// still owns). The wParam is the kind.

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/platform/tavik/TavikImporter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A report of the coordinator or of the check thread.
struct SCheckServerEvent
{
    // The kind's number: a count of phases or objects, an importer position or total, an end
    // code (0, or 3 for want of memory) or the stop flag of the kinds 24 and 25.
    std::uint64_t ullValue = 0;
    // The new check error row of the error kinds (4, 7, 10, 13, 16, 19); take it with release().
    std::unique_ptr<CRowFilesForVListCtrlCoIS> pRow;
    // Kind 22: the Tavik table errors, a header row of column names first.
    std::unique_ptr<TalmoQZImporterWrapper::TextTable> pTavikRows;
};

// A report of the error-fixing thread.
struct SFixErrorsEvent
{
    // Kind 0: the row just processed (owned by the window's list, as before), the number of
    // rows processed so far (1-based) and the number of rows given.
    CRowFilesForVListCtrlCoIS* pRow = nullptr;
    std::uint64_t ullProcessed = 0;
    std::uint64_t ullTotal = 0;
    // Kinds 1 and 2: 1 when a stop had been requested, else 0.
    std::uint64_t ullValue = 0;
    // Kind 3: the Tavik cleanup's progress (text, maximum, current).
    std::optional<TalmoQZImporterWrapper::IImporter::SProgressData> progress;
};
