#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/EngineCall.h"
#include "base/platform/kezdbi/KezDbI.h"

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::ObjectRecord;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

CCRC64 CKezDbI::GetCheckSum(const GUID& uuid) const
{
    const CUUID id(uuid);
    if (!NamesObject(id))
        return {};
    CCRC64 checksum;
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetChecksum(s, id, checksum, err); }))
        return {};
    return checksum;
}

int CKezDbI::CalcCheckSum(const GUID& uuid, CCRC64& checksum, CheckSumProgressCallback progress, void* context) const
{
    checksum.clear();
    const CUUID id(uuid);
    const auto failed = [this]() {
        const int code = GetLastError();
        return code != 0 ? code : EngineError::errCantGetChecksum;
    };
    if (!NamesObject(id))
        return failed();
    // The engine's own check of the read right, before any byte is read.
    CCRC64 stored;
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetChecksum(s, id, stored, err); }))
        return failed();
    std::uint64_t total = 0;
    if (progress != nullptr) {
        ObjectRecord object;
        if (!CEngineCall::Run(
                this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObject(s, id, {}, object, err); }))
            return failed();
        total = object.size;
    }
    CCRC64 computed;
    std::uint64_t done = 0;
    bool stopped = false;
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.ReadContent(
                s, id,
                [&](const void* data, std::size_t size) {
                    computed.calc(data, size);
                    done += size;
                    if (progress != nullptr && !progress(done, total, context)) {
                        stopped = true;
                        return false;
                    }
                    return true;
                },
                err);
        }))
        return failed();
    if (stopped) {
        Fail(EngineError::errCantGetChecksum, "failed to get checksum: the calculation was stopped");
        return EngineError::errCantGetChecksum;
    }
    // As the server stores it: CRC-64 0 with size 0 would mark the file as corrupt.
    checksum = done == 0 ? CCRC64(1, 1) : computed;
    return 0;
}

int CKezDbI::RestoreFile(const GUID& uuid)
{
    const CUUID id(uuid);
    if (!NamesObject(id)) {
        const int code = GetLastError();
        return code != 0 ? code : EngineError::errInvalidArgument;
    }
    if (CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.RestoreFile(s, id, err); }))
        return 0;
    const int code = GetLastError();
    return code != 0 ? code : EngineError::errInvalidArgument;
}

bool CKezDbI::ReplaceFile(const GUID& source, const GUID& target)
{
    const CUUID from(source);
    const CUUID to(target);
    if (from.IsNull() || to.IsNull())
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: two files are needed");
    return CEngineCall::Run(
        this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.ReplaceFile(s, from, to, err); });
}
