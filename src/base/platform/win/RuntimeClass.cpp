/*
 * Keeps a process-wide table from class name to class record and answers type questions by
 * following base pointers.
 */
#include "base/platform/win/RuntimeClass.h"

#include <map>
#include <mutex>

namespace {

struct ClassTable
{
    std::mutex lock;
    std::map<std::string, const CRuntimeClass*> byName;
};

ClassTable& Table()
{
    // Built on first use, because AFX_CLASSINIT objects in other source files may enrol during
    // static initialisation, whose order across files is not fixed.
    static ClassTable table;
    return table;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at the class itself, so a class counts as derived from itself. A null base
    // gives false, since the loop ends before it would compare null.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& className)
{
    ClassTable& table = Table();
    std::lock_guard guard(table.lock);
    const auto it = table.byName.find(className);
    return it != table.byName.end() ? it->second : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* newClass)
{
    ClassTable& table = Table();
    std::lock_guard guard(table.lock);
    table.byName.emplace(newClass->m_lpszClassName, newClass);
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* rtc) const
{
    return rtc && GetRuntimeClass()->IsDerivedFrom(rtc);
}

bool CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}
