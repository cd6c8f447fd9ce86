#include "base/platform/win/Messages.h"
#include "base/utilities/TextConversion.h"
#include "gui/import/ImportHelpers.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceChecks.h"
#include "gui/import/LoadBalanceImportThread.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// The index of a type among the per-type counters; none for a type that is not counted.
std::optional<std::size_t> CounterIndex(EImportFileType type)
{
    switch (type) {
    case eImportFileTypeImage:
    case eImportFileTypeMaterial:
    case eImportFileTypeFont:
    case eImportFileTypeGeometry:
    case eImportFileTypeScene:
        return static_cast<std::size_t>(type);
    case eImportFileTypeUnknown:
        return 5;
    default:
        return std::nullopt;
    }
}

enum class EWork
{
    Big,
    Medium,
    Small,
};

} // namespace

bool CLoadBalanceImportThread::AddToListOfFilesToAnalyze(const std::list<FileInfo>& files, const EImportFileType& type,
                                                         std::list<FileInfo>* refused)
{
    const std::optional<std::size_t> counter = CounterIndex(type);
    if (!refused || type == eImportFileTypeFolder || type == eImportFileTypeNone) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedPrecondition);
        return false;
    }
    if (!counter) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eInvalidCaseValue);
        return false;
    }
    bool all = true;
    for (const FileInfo& file : files) {
        const auto [entry, added] = m_FileManagerOfFilesToAnalyze.AddFile(file.path);
        if (!entry || !added) {
            KEZ_IMPORT_DEBUG(this, L"CLoadBalanceImportThread::AddToListOfFilesToAnalyze 1: Could not insert file into "
                                   L"'m_FileManagerOfFilesToAnalyze'!");
            refused->push_back(file);
            all = false;
            continue;
        }
        m_vecFilesToAnalyze.push_back({entry, type, file.size});
        ++m_auiNumberOfFilesToAnalyze[*counter];
    }
    return all;
}

bool CLoadBalanceImportThread::AddToListOfFilesToAnalyze(const FileInfo& file, const EImportFileType& type)
{
    const std::optional<std::size_t> counter = CounterIndex(type);
    if (type == eImportFileTypeFolder || type == eImportFileTypeNone) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedPrecondition);
        return false;
    }
    if (!counter) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eInvalidCaseValue);
        return false;
    }
    const auto [entry, added] = m_FileManagerOfFilesToAnalyze.AddFile(file.path);
    if (!entry || !added) {
        KEZ_IMPORT_DEBUG(this, L"CLoadBalanceImportThread::AddToListOfFilesToAnalyze 2: Could not insert file into "
                               L"'m_FileManagerOfFilesToAnalyze'!");
        return false;
    }
    m_vecFilesToAnalyze.push_back({entry, type, file.size});
    ++m_auiNumberOfFilesToAnalyze[*counter];
    return true;
}

bool CLoadBalanceImportThread::AddToListOfFilesToImport(const SFileToImport& file, bool bAlreadyImported)
{
    CSingleLock lock(&m_csFilesToImport);
    if (!lock.Lock()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return false;
    }
    if (!bAlreadyImported && file.ucLevel >= m_vecLevels.size())
        m_vecLevels.resize(static_cast<std::size_t>(file.ucLevel) + 1);
    const auto [entry, added] = m_FileManagerOfFilesToImport.AddFile(file.strFile);
    if (bAlreadyImported || !added || !entry)
        return false;
    if (file.ucLevel >= m_vecLevels.size()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return false;
    }

    if (m_iFileFilesToImport >= 0) {
        const std::size_t skip = m_strRootFolder.empty() ? 0 : m_strRootFolder.size() + 1;
        const std::wstring relative = file.strFile.substr(std::min(skip, file.strFile.size()));
        char tail[64];
        std::snprintf(tail, sizeof tail, "|%lu|%d|%d|.\r\n", static_cast<unsigned long>(file.uiSize),
                      static_cast<int>(file.eType), static_cast<int>(file.ucLevel));
        const std::string line = kez::utils::ToUtf8(relative) + tail;
        const off_t end = ::lseek(m_iFileFilesToImport, 0, SEEK_END);
        if (end < 0) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            m_FileManagerOfFilesToImport.RemoveFile(entry);
            return false;
        }
        // A line that is not whole on disk would break the resume: it is taken back.
        if (!WriteAll(m_iFileFilesToImport, line) || ::fdatasync(m_iFileFilesToImport) != 0) {
            if (::ftruncate(m_iFileFilesToImport, end) == 0)
                ::fdatasync(m_iFileFilesToImport);
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eInvalidResult);
            m_FileManagerOfFilesToImport.RemoveFile(entry);
            return false;
        }
        m_mapMarkPositions[entry] = static_cast<std::uint32_t>(end + static_cast<off_t>(line.size()) - 3);
    }
    m_vecLevels[file.ucLevel].insert({entry, file.eType, file.uiSize});
    return true;
}

void CLoadBalanceImportThread::FinishImport(bool withDebugInfo)
{
    m_uiCurrentLevel = g_uiImportNoLevel;
    m_vecLevels.clear();
    if (withDebugInfo) {
        KEZ_IMPORT_DEBUG(this, L"CLoadBalanceImportThread::GetFreeImporterThread(): the following is the DebugInfo of "
                               L"'m_FileManagerOfFilesToImport' before 'Clear':");
        KEZ_IMPORT_DEBUG(this, m_FileManagerOfFilesToImport.GetDebugString());
    }
    m_mapMarkPositions.clear();
    m_FileManagerOfFilesToImport.Clear();
    m_bImporting = false;
    PostToDialog(GetLoadBalancerMessages().uiImportDone, static_cast<WPARAM>(g_nImportStopFinished), 0);
}

bool CLoadBalanceImportThread::IsImportPossible(bool& bWaitForAllThreads)
{
    if (m_bFirstAnalyze)
        return false;
    if (CheckForExit() || !m_bImporting || m_uiCurrentLevel == g_uiImportNoLevel)
        return false;
    bWaitForAllThreads = false;
    if (m_uiCurrentLevel == g_uiImportLastLevelEmptied) {
        bWaitForAllThreads = true;
        return true;
    }
    if (m_bAnalyzing) {
        if (m_uiCurrentLevel != 0) {
            KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
            return false;
        }
        return !m_vecLevels.empty() && !m_vecLevels[0].empty();
    }
    if (m_vecLevels.empty()) {
        FinishImport(false);
        return false;
    }
    if (m_uiCurrentLevel >= m_vecLevels.size()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return false;
    }
    if (!m_vecLevels[m_uiCurrentLevel].empty())
        return true;
    if (m_uiCurrentLevel + 1 == m_vecLevels.size())
        m_uiCurrentLevel = g_uiImportLastLevelEmptied;
    bWaitForAllThreads = true;
    return true;
}

CImportThread* CLoadBalanceImportThread::GetFreeImporterThread(bool bWaitForAllThreads, LevelSet::iterator* position)
{
    if (!position || (m_bAnalyzing && m_uiCurrentLevel != 0) || m_bFirstAnalyze) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedPrecondition);
        return nullptr;
    }

    CImportThread* thread = nullptr;
    if (!bWaitForAllThreads) {
        for (CImportThread* candidate : m_setImportThreads)
            if (candidate->m_pEventAvailable->Lock(0)) {
                thread = candidate;
                break;
            }
    } else if (!m_setImportThreads.empty()) {
        bool allFree = true;
        for (CImportThread* candidate : m_setImportThreads)
            if (!candidate->m_pEventAvailable->Lock(0))
                allFree = false;
        if (allFree) {
            KEZ_IMPORT_DEBUG(this, L"Now all threads are finished for entering the next level in "
                                   L"'CLoadBalanceImportThread::GetFreeImporterThread'!");
            thread = *m_setImportThreads.begin();
        } else {
            KEZ_IMPORT_DEBUG(this, L"Still waiting for all threads to be finished for entering the next level in "
                                   L"'CLoadBalanceImportThread::GetFreeImporterThread'!");
        }
    }
    if (!thread)
        return nullptr;

    if (m_uiCurrentLevel == g_uiImportLastLevelEmptied) {
        FinishImport(true);
        return nullptr;
    }

    const std::uint32_t level = m_uiCurrentLevel + (bWaitForAllThreads ? 1 : 0);
    if (level >= m_vecLevels.size()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return nullptr;
    }
    LevelSet& files = m_vecLevels[level];
    if (files.empty()) {
        m_uiCurrentLevel = level;
        return nullptr;
    }

    EWork work = EWork::Small;
    if (!m_bBigFileInProgress && !thread->m_bJustFinishedBigFile)
        work = EWork::Big;
    else if (!m_bMediumFileInProgress && !thread->m_bJustFinishedBigFile)
        work = EWork::Medium;
    const bool rule = !m_bAllFontsAreAlreadyImported && level == 0;
    bool wantFont = rule && !m_bFontInProgress;
    if ((!m_bBigFileInProgress && thread->m_bBigFile) || (!m_bMediumFileInProgress && thread->m_bMediumFile) ||
        (!m_bFontInProgress && thread->m_bFont)) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return nullptr;
    }

    const auto fits = [&](const SQueuedFile& file) {
        if (!rule)
            return true;
        const bool font = file.eType == eImportFileTypeFont;
        return (font && !m_bFontInProgress) || (!font && m_bFontInProgress);
    };

    // The first candidate in the kind's order, and the first fitting one.
    auto first = files.end();
    auto chosen = files.end();
    const auto offer = [&](LevelSet::iterator candidate) {
        if (first == files.end())
            first = candidate;
        if (chosen == files.end() && fits(*candidate))
            chosen = candidate;
        return chosen != files.end();
    };
    switch (work) {
    case EWork::Big:
        for (auto it = files.end(); it != files.begin();)
            if (offer(--it))
                break;
        break;
    case EWork::Small:
        for (auto it = files.begin(); it != files.end(); ++it)
            if (offer(it))
                break;
        break;
    case EWork::Medium: {
        const double sum = static_cast<double>(files.begin()->uiSize) + static_cast<double>(files.rbegin()->uiSize);
        SQueuedFile probe;
        probe.uiSize = static_cast<std::uint32_t>(sum * 0.5);
        const auto start = files.lower_bound(probe);
        if (offer(start))
            break;
        LevelSet::iterator down = start;
        LevelSet::iterator up = start;
        for (;;) {
            const bool downLeft = down != files.begin();
            const bool upLeft = up != files.end() && std::next(up) != files.end();
            if (!downLeft && !upLeft)
                break;
            if (downLeft && offer(--down))
                break;
            if (upLeft && offer(++up))
                break;
        }
        break;
    }
    }

    if (chosen == files.end()) {
        if (m_bFontInProgress)
            return nullptr;
        wantFont = false;
        if (!m_bAnalyzing) {
            m_bAllFontsAreAlreadyImported = true;
            static const wchar_t* const kLines[] = {
                L"m_bAllFontsAreAlreadyImported = true!! - a_bDoImportABigFile",
                L"m_bAllFontsAreAlreadyImported = true!! - a_bDoImportAMediumFile",
                L"m_bAllFontsAreAlreadyImported = true!! - a_bDoImportSmallFile",
            };
            KEZ_IMPORT_DEBUG(this, kLines[static_cast<int>(work)]);
        }
        chosen = first;
    }

    thread->m_pEventAvailable->ResetEvent();
    std::uint8_t priority = eImportPriorityBelowNormal;
    if (work == EWork::Big) {
        m_bBigFileInProgress = true;
        thread->m_bBigFile = true;
        priority = eImportPriorityAboveNormal;
    } else if (work == EWork::Medium) {
        m_bMediumFileInProgress = true;
        thread->m_bMediumFile = true;
        priority = eImportPriorityNormal;
    }
    if (wantFont && chosen->eType == eImportFileTypeFont) {
        m_bFontInProgress = true;
        thread->m_bFont = true;
        priority = eImportPriorityAboveNormal;
    }
    // Only a running engine gets a priority; a free thread always has one.
    if (thread->m_hProcess)
        thread->SetKezProcessPriorityClass(priority);
    m_uiCurrentLevel = level;
    *position = chosen;
    return thread;
}

void CLoadBalanceImportThread::StartImportOfOneFile(CImportThread* thread, LevelSet::iterator position)
{
    if (!thread || !m_bImporting || (m_bAnalyzing && m_uiCurrentLevel != 0) || m_bFirstAnalyze ||
        thread->m_pFileToImport || m_uiCurrentLevel >= m_vecLevels.size()) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedPrecondition);
        return;
    }
    auto* job = new (std::nothrow) SFileToImport;
    if (!job) {
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eOutOfMemory);
        return;
    }
    if (!m_FileManagerOfFilesToImport.GetFullPath(position->pFile, job->strFile, true)) {
        delete job;
        KEZ_IMPORT_CHECK_FAILED(KezDebug::eFailedAssertion);
        return;
    }
    job->ucLevel = static_cast<std::uint8_t>(m_uiCurrentLevel);
    job->eType = position->eType;
    job->uiSize = position->uiSize;
    m_vecLevels[m_uiCurrentLevel].erase(position);
    thread->m_pFileToImport = job;
    PostToDialog(GetLoadBalancerMessages().uiDisplayStartOfImportOfOneFile, reinterpret_cast<WPARAM>(thread), 0);
}
