#pragma once

// Run-time class information: a class name, a schema, a factory that builds an empty
// object and the base class, enrolled in a process-wide table so that an object can be
// created by class name when a stream is read. Classes opt in with the declare and
// implement macros below; IsKindOf walks the base chain.

#include "base/platform/win/WinTypes.h"

#include <string>

class CObject;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema; // 0xFFFF for classes without a factory
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new empty object, or null for a class without a factory.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // The enrolled class of that name; null when none is.
    static const CRuntimeClass* FromName(const std::string& className);
};

// Enrols a class at static initialisation; the first enrolment of a name wins.
struct AFX_CLASSINIT
{
    explicit AFX_CLASSINIT(const CRuntimeClass* newClass);
};

class CObject
{
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    // Objects without a stream form write and read nothing.
    virtual void Serialize(class CArchive& ar);
    virtual void AssertValid() const {}
    virtual void Dump() const {}

    bool IsKindOf(const CRuntimeClass* rtc) const;
    bool IsSerializable() const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_SERIAL(class_name)                                                                                     \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject();

#define KEZ_IMPLEMENT_RUNTIMECLASS(class_name, text_name, base_class_name, schema, factory)                            \
    const CRuntimeClass class_name::class##class_name = {text_name, static_cast<int>(sizeof(class_name)), schema,      \
                                                         factory, RUNTIME_CLASS(base_class_name)};                     \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                                           \
    {                                                                                                                  \
        return RUNTIME_CLASS(class_name);                                                                              \
    }

#define IMPLEMENT_DYNAMIC(class_name, text_name, base_class_name)                                                      \
    KEZ_IMPLEMENT_RUNTIMECLASS(class_name, text_name, base_class_name, 0xFFFF, nullptr)

// The class is enrolled at start so that it can be built by name.
#define IMPLEMENT_SERIAL(class_name, text_name, base_class_name, schema)                                               \
    CObject* class_name::CreateObject()                                                                                \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    KEZ_IMPLEMENT_RUNTIMECLASS(class_name, text_name, base_class_name, schema, class_name::CreateObject)               \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));
