/*
 * Runs archive jobs and frees them with the user data they own. RunJob makes the thread the job's
 * owner for the length of the run, then has the job post its finished message; it does not itself
 * delete the job.
 */
#include "base/abstractdata/VThreadJobsBase.h"

#include "base/abstractdata/VJobArchive.h"
#include "base/abstractdata/VJobMessageFinished.h"
#include "base/abstractdata/VJobUserData.h"

CVThreadJobsBase::~CVThreadJobsBase()
{
    for (CVJobArchive* pJob : m_queJobs)
        DeleteJobWithUserData(pJob);
    m_queJobs.clear();
}

void CVThreadJobsBase::DeleteJobWithUserData(CVJobArchive* pJob)
{
    if (!pJob)
        return;
    if (pJob->m_pUserData && pJob->m_pUserData->m_bDeleteWithOwner)
        delete pJob->m_pUserData;
    delete pJob;
}

void CVThreadJobsBase::RunJob(CVJobArchive* pJob)
{
    if (!pJob)
        return;
    pJob->SetOwner(this);
    // No exception leaves the job thread; a job that threw still reports its end.
    try {
        pJob->Run();
    } catch (...) {
    }
    pJob->SetOwner(nullptr);
    CVJobMessageFinished* pFinished = nullptr;
    try {
        pFinished = pJob->CreateFinishedMessage();
    } catch (...) {
    }
    if (!pFinished) {
        // Setting the pointer to null keeps DeleteJobWithUserData from deleting the same data
        // again.
        if (pJob->m_pUserData && pJob->m_pUserData->m_bDeleteWithOwner) {
            delete pJob->m_pUserData;
            pJob->m_pUserData = nullptr;
        }
        return;
    }
    // Cancel is tested first, so a job that was both cancelled and stopped reports 1.
    if (m_bCancel)
        pFinished->m_uiStatus = 1;
    else if (IsStopRequested())
        pFinished->m_uiStatus = 2;
    else
        pFinished->m_uiStatus = 0;
    pJob->PostMessage(GetMessageId(), pFinished);
}
