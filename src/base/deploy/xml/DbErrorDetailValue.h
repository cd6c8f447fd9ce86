#pragma once

// The value traits of SDbErrorDetail, so that rows hold it as AD<SDbErrorDetail>.

#include "base/abstractdata/AD.h"
#include "base/deploy/xml/DeployTaskJournal.h"

#include <string>

// "[a,b,c,d]" of the four detail numbers; equal in all five numbers; ordered by a, b, c, d,
// then the code; no stream form.
template <> struct KezAD::ADValueTraits<SDbErrorDetail> : KezAD::ADValueTraitsBase<SDbErrorDetail>
{
    static std::wstring& GetText(std::wstring& out, const SDbErrorDetail& value);
    static bool IsLess(const SDbErrorDetail& a, const SDbErrorDetail& b);
    static bool IsEqual(const SDbErrorDetail& a, const SDbErrorDetail& b) { return a == b; }
};
