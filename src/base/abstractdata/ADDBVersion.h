#pragma once

// AD<DBVERSION>: versions of the client library, of servers and of agents. Shown (and
// streamed) as the version's short text, "N/A" for version 0; ordered and compared as
// versions. A read hands one word to the version parser and takes whatever it makes
// of it, also of an empty word.

#include "base/abstractdata/AD.h"
#include "base/platform/dbcommon/DBVersion.h"

#include <istream>
#include <ostream>
#include <string>

template <> struct KezAD::ADValueTraits<DBVERSION> : KezAD::ADValueTraitsBase<DBVERSION>
{
    static std::wstring& GetText(std::wstring& out, const DBVERSION& v);
    static bool IsLess(const DBVERSION& a, const DBVERSION& b) { return a < b; }
    static bool IsEqual(const DBVERSION& a, const DBVERSION& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const DBVERSION& v);
    static std::wistream& Read(std::wistream& is, AD<DBVERSION>& holder);
};
