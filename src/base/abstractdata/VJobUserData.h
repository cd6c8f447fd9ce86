#pragma once

// The requester's data that rides along with an archive job and comes back in every
// message of it. With m_bDeleteWithOwner set the framework deletes it exactly once,
// with the job's finished message; otherwise it stays the requester's.
class CVJobUserData
{
public:
    explicit CVJobUserData(bool deleteWithOwner = false) : m_bDeleteWithOwner(deleteWithOwner) {}
    CVJobUserData(const CVJobUserData&) = default;
    CVJobUserData& operator=(const CVJobUserData&) = default;
    virtual ~CVJobUserData() = default;

    bool m_bDeleteWithOwner;
};
