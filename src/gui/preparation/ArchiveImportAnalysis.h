#pragma once

// The analysis before an import out of an archive into a server: the selected archive folders
// and projects give way to their content, the objects the selection references are read from
// the archive, the tree of the copy analysis is built from them (with the object count and
// size of each selected row in columns 4711 and 4712), and then the objects are looked up on
// the target server: a check-out or a lock there is reported (an error when the archived
// object differs, a warning when it is the same), and an object already there with the same
// checksum is taken out of the sizes to import.
//
// It runs on the dialog's analysis thread; the archive jobs are the dialog's, whose messages
// arrive on the UI thread while the analysis waits for a job to end.

#include "base/platform/dbcommon/UUID.h"
#include "gui/preparation/ServerCopyAnalysis.h"
#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CRowFiles;
class CVJobMessageArchiveGotReferences;
struct SArchiveRefNode;

namespace kez::preparation {

// The dialog's side of the archive.
class IArchiveImportJobs
{
public:
    virtual ~IArchiveImportJobs() = default;

    // Each queues its job and returns once it has ended or a stop came; false when the job
    // could not be queued.
    virtual bool RunContentJob(const std::vector<CUUID>& folders) = 0;
    virtual bool RunReferencesJob(const std::vector<CUUID>& objects) = 0;
    // The rows the content job delivered, handed over (the caller owns them).
    virtual std::vector<CRowFiles*> TakeContentRows() = 0;
    // The reference answer, handed over; null when none came.
    virtual std::unique_ptr<CVJobMessageArchiveGotReferences> TakeReferences() = 0;
    virtual bool IsArchiveLoaded() const = 0;
    virtual void SetArchiveLoaded(bool loaded) = 0;
    virtual bool IsDestroying() const = 0;
    // "Step " + the next step number + rest; the loading messages count steps too.
    virtual std::wstring NextStep(const std::wstring& rest) = 0;
    // The main bar runs as a busy bar.
    virtual void SetMarquee(bool on) = 0;
};

class CArchiveImportAnalysis : public CServerCopyAnalysis
{
public:
    static constexpr unsigned kColObjectCount = 4711;
    static constexpr unsigned kColObjectSize = 4712;

    // None of the pointers is owned; all stay valid while the analysis lives. The rows are the
    // archive's; the tree's type names are those of the target server.
    CArchiveImportAnalysis(IServerCopyAnalysisDisplay& display, IArchiveImportJobs& jobs,
                           std::vector<CRowFiles*>* prepared, const std::uint16_t* targetServerId,
                           IVExecuteSessionThread* holder);

protected:
    void RunSteps() override;

private:
    bool SplitSelection();
    // A main entry of an archive row; false when its object was there already.
    bool AddMainRow(const CRowFiles& row);
    bool LoadReferences();
    void BuildTree();
    void AddArchiveReferences(NVServerCopyEtcAnalysis::CTreeEntrySource* parent, const SArchiveRefNode& node,
                              std::set<CUUID>& visited);
    bool EnumerateTarget();
    void CompareWithTarget();
    // The hold of an unchanged object is a warning, of a changed one an error.
    void ReportHold(const NVServerCopyEtcAnalysis::CTreeEntrySource& source,
                    const NVServerCopyEtcAnalysis::CTreeEntryTarget& target, std::uint16_t user, bool locked) override;
    // The step line cleared, the busy bar stopped, then the failure.
    void FailAfterJob(const std::wstring& message);

    IArchiveImportJobs& m_jobs;
    // The objects of the selection, each once.
    std::set<CUUID> m_selection;
    std::vector<CUUID> m_referencing;
    std::unique_ptr<CVJobMessageArchiveGotReferences> m_pReferences;
};

} // namespace kez::preparation
