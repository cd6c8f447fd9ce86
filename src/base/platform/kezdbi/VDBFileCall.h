/*
 * Runs one engine call for CVDBFile: gets engine and session from m_db, invokes the callable once,
 * and on its failure stores the error both here and in m_db.
 */
#pragma once

// The definition of CVDBFile::Run, for the files that implement CVDBFile.

#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/VDBFile.h"

#include <memory>

template <typename Call> bool CVDBFile::Run(Call call) const
{
    if (m_db == nullptr) {
        m_lastError = CVDBConstants::DBERROR(-32757, {}, "the current CKezDbI object is not initialized");
        return false;
    }
    // Shared ownership keeps the engine alive during the call, which receives only a reference.
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    if (!m_db->GetEngineSession(engine, session)) {
        m_lastError = m_db->GetLastErrorDetail();
        return false;
    }
    CVDBConstants::DBERROR error;
    // Success leaves m_lastError untouched, so an older error may still stand there.
    if (call(*engine, session, error))
        return true;
    m_lastError = error;
    m_db->SetLastError(error);
    return false;
}
