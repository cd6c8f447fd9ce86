#pragma once

// Nullable typed values: one abstract holder interface (KezAD::ADBase) and the
// families AD<T> (owns its value), ADp<T> (refers to a value owned elsewhere) and,
// in ADMT.h, their light-locked twins ADMT<T> and ADpMT<T>.
//
// A value type gets its default, text, order, equality and stream form from one
// specialization of KezAD::ADValueTraits<T>, declared in the header of the type's
// instance and included wherever AD<T> of that type is used (the primary template
// has no definition, so a missing include is a compile error rather than a silent
// fallback). Inherit from ADValueTraitsBase<T> and hide what differs:
//
//     // base/abstractdata/ADMyValue.h
//     template <>
//     struct KezAD::ADValueTraits<CMyValue> : KezAD::ADValueTraitsBase<CMyValue>
//     {
//         static CMyValue MakeDefault();                        // SetDefault, CreateDefault
//         static CMyValue MakeSharedDefault();                  // built once; defaults to MakeDefault()
//         static std::wstring& GetText(std::wstring& out, const CMyValue& v); // default texter
//         static bool IsLess(const CMyValue& a, const CMyValue& b);
//         static bool IsEqual(const CMyValue& a, const CMyValue& b);
//         static std::wostream& Write(std::wostream& os, const CMyValue& v);
//         static std::wistream& Read(std::wistream& is, AD<CMyValue>& holder); // assigns with holder.Set
//     };
//
// Numbers can start from ADValueTraitsArithmetic<T>, holders used as values from
// ADValueTraitsHolder<H>. Column-specific texts and orders are policies (ADPolicies.h):
// ADTexter<T, Data> and ADLesser<T, Data> over a data class with GetText(out, const T&)
// or IsLess(const T&, const T&); KezAD::ADTexterDataDefault forwards to the traits.
//
// Instances here: std::wstring, std::string, short, int, long (also __int64), float,
// double. CUUID is in ADUUID.h; unsigned int, unsigned char, wchar_t, bool and the
// unsigned 64-bit type in ADNumbers.h. On this platform unsigned long is the 64-bit
// unsigned type, so its instance is the unsigned 64-bit one.
//
// Storage: values up to 48 bytes live inside the holder (one allocation per column);
// Get() still returns a pointer that stays valid for the holder's life.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <new>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace KezAD {

class ADTexterBase;
class ADLesserBase;
class ADEqualizerBase;
class ADTexterNullBase;
class ADLesserNullBase;

// Memory its owner manages (a row's holder block) for holders built in place; Allocate
// gives null when there is no room.
class ADPlacement
{
public:
    virtual void* Allocate(std::size_t size, std::size_t alignment) = 0;

protected:
    ~ADPlacement() = default;
};

// One address per value type; holders compare these instead of dynamic_cast, which
// matters in sorts of a million rows.
template <class T> inline constexpr char ADValueTypeAnchor = 0;
template <class T> constexpr const void* ADValueTypeId()
{
    return &ADValueTypeAnchor<std::remove_cv_t<T>>;
}

class ADBase
{
public:
    virtual ~ADBase() = default;

    virtual void SetNull(bool* changed = nullptr, ADBase* previous = nullptr) = 0;
    virtual void SetDefault(bool* changed = nullptr, ADBase* previous = nullptr) = 0;
    virtual ADBase& Assign(const ADBase& source, bool* changed = nullptr, ADBase* previous = nullptr) = 0;
    virtual ADBase* CreateNull() const = 0;
    virtual ADBase* CreateDefault() const = 0;
    virtual ADBase* Clone() const = 0;
    // A clone built in memory from placement; it is ended by its destructor alone, never
    // deleted. Null when the holder's type has no such clone or placement has no room.
    virtual ADBase* CloneInPlace(ADPlacement& placement) const { return nullptr; }
    virtual ADBase* CreateReference() const = 0;
    virtual bool IsNull() const = 0;
    virtual std::wstring& GetText(std::wstring& out) const = 0;
    virtual bool IsLess(const ADBase& other) const = 0;
    virtual bool IsEqual(const ADBase& other) const = 0;
    virtual bool IsSameValue(const ADBase& other) const = 0;
    virtual std::wostream& Write(std::wostream& os) const = 0;
    virtual std::wistream& Read(std::wistream& is) = 0;
    virtual bool IsSameType(const ADBase& other) const = 0;
    // An integer whose order is the value's own order among values of its type, for
    // sorting many values without a virtual call per comparison; false for a null value
    // or a type without one (ADValueTraits<T>::OrderKey).
    virtual bool GetOrderKey(std::uint64_t& key) const { return false; }

    // The value type's id (ADValueTypeId<T>()).
    virtual const void* GetValueTypeId() const = 0;
    // The stored holder when the value type is itself a holder, else null (ADCast).
    virtual ADBase* GetInnerHolder() const = 0;

protected:
    ADBase() = default;
    ADBase(const ADBase&) = default;
    ADBase& operator=(const ADBase&) = default;
};

template <class T> struct ADValueTraits; // specialized per value type, see the top of this file

} // namespace KezAD

template <class T> class AD;
template <class T> class ADp;

namespace KezAD::detail {

// Values this small are kept inside the holder. Holders used as values are not: their
// space would sit unused in every reference to them (ADp<ADpMT<std::wstring>>).
template <class T>
inline constexpr bool kADInline = sizeof(T) <= 48 &&
                                  alignof(T) <= alignof(std::max_align_t) && std::is_nothrow_destructible_v<T> &&
                                  !std::is_base_of_v<KezAD::ADBase, T>;

template <class T, bool Inline = kADInline<T>> struct ADValueStore
{
    T* Create(const T& value) { return new T(value); }
    T* Create(T&& value) { return new T(std::move(value)); }
    void Destroy(T* p) { delete p; }
};

// Tag of AD<T>'s constructor over a value its owner keeps (a row's value cell).
struct ADAdoptValue
{
};

template <class T> struct ADValueStore<T, true>
{
    alignas(T) unsigned char m_aBytes[sizeof(T)];
    T* Create(const T& value) { return ::new (static_cast<void*>(m_aBytes)) T(value); }
    T* Create(T&& value) { return ::new (static_cast<void*>(m_aBytes)) T(std::move(value)); }
    void Destroy(T* p) { p->~T(); }
};

} // namespace KezAD::detail

// A holder that owns its value; a null pointer is the null state.
template <class T> class AD : public KezAD::ADBase
{
public:
    using value_type = T;

    AD() = default;
    AD(const T& value) { m_p = m_store.Create(value); }
    AD(T&& value) { m_p = m_store.Create(std::move(value)); }
    AD(const AD& other)
    {
        if (other.m_p)
            m_p = m_store.Create(*other.m_p);
    }
    // Over a trivially destructible value kept in memory that outlives the holder (a
    // row's value cell); null for a null holder. The holder changes the value in place
    // and keeps a value set after a null state in its own storage.
    AD(KezAD::detail::ADAdoptValue, T* value)
    requires(std::is_trivially_destructible_v<T>&& KezAD::detail::kADInline<T>) : m_p(value) {}
    AD& operator=(const AD& other)
    {
        Assign(other);
        return *this;
    }
    ~AD() override { DestroyValue(); }

    void Set(const T& value, bool* changed = nullptr, KezAD::ADBase* previous = nullptr)
    {
        AD<T> temporary(value);
        Assign(temporary, changed, previous);
    }

    // The stored pointer; null for a null holder.
    virtual T* Get() const { return m_p; }

    void SetNull(bool* changed = nullptr, KezAD::ADBase* previous = nullptr) override
    {
        AD<T> null;
        Assign(null, changed, previous);
    }
    void SetDefault(bool* changed = nullptr, KezAD::ADBase* previous = nullptr) override
    {
        AD<T> value(KezAD::ADValueTraits<T>::MakeDefault());
        Assign(value, changed, previous);
    }
    KezAD::ADBase& Assign(const KezAD::ADBase& source, bool* changed = nullptr,
                          KezAD::ADBase* previous = nullptr) override
    {
        AssignOwning(source, changed, previous);
        return *this;
    }
    KezAD::ADBase* CreateNull() const override { return new AD<T>(); }
    KezAD::ADBase* CreateDefault() const override { return new AD<T>(KezAD::ADValueTraits<T>::MakeDefault()); }
    KezAD::ADBase* Clone() const override { return new AD<T>(*this); }
    // Only for AD<T> itself: a derived family placed as AD<T> would lose its own state.
    KezAD::ADBase* CloneInPlace(KezAD::ADPlacement& placement) const override
    {
        if (typeid(*this) != typeid(AD<T>))
            return nullptr;
        void* memory = placement.Allocate(sizeof(AD<T>), alignof(AD<T>));
        return memory ? ::new (memory) AD<T>(*this) : nullptr;
    }
    KezAD::ADBase* CreateReference() const override;
    bool IsNull() const override { return m_p == nullptr; }
    std::wstring& GetText(std::wstring& out) const override;
    bool IsLess(const KezAD::ADBase& other) const override;
    bool IsEqual(const KezAD::ADBase& other) const override;
    bool IsSameValue(const KezAD::ADBase& other) const override;
    std::wostream& Write(std::wostream& os) const override;
    std::wistream& Read(std::wistream& is) override { return KezAD::ADValueTraits<T>::Read(is, *this); }
    bool IsSameType(const KezAD::ADBase& other) const override
    {
        return other.GetValueTypeId() == KezAD::ADValueTypeId<T>();
    }
    const void* GetValueTypeId() const override { return KezAD::ADValueTypeId<T>(); }
    bool GetOrderKey(std::uint64_t& key) const override
    {
        if constexpr (requires(const T& v, std::uint64_t& k) { KezAD::ADValueTraits<T>::OrderKey(v, k); }) {
            const T* value = Get();
            return value && KezAD::ADValueTraits<T>::OrderKey(*value, key);
        } else {
            return false;
        }
    }
    KezAD::ADBase* GetInnerHolder() const override
    {
        if constexpr (std::is_base_of_v<KezAD::ADBase, T>)
            return Get();
        else
            return nullptr;
    }

protected:
    // The reference families (ADp, ADpMT) answer true.
    virtual bool IsReferenceFamily() const { return false; }

    // Another holder of this value type, or null.
    static const AD<T>* CastSameType(const KezAD::ADBase& other)
    {
        return other.GetValueTypeId() == KezAD::ADValueTypeId<T>() ? static_cast<const AD<T>*>(&other) : nullptr;
    }
    static AD<T>* CastSameType(KezAD::ADBase* other)
    {
        return other && other->GetValueTypeId() == KezAD::ADValueTypeId<T>() ? static_cast<AD<T>*>(other) : nullptr;
    }

    // Hands this holder's current value to a previous holder without going through
    // this holder's Get, so a locked holder never takes its own lock twice.
    void HandOverTo(KezAD::ADBase& previous) const;

    void AssignOwning(const KezAD::ADBase& source, bool* changed, KezAD::ADBase* previous);
    void AssignReference(const KezAD::ADBase& source, bool* changed, KezAD::ADBase* previous);

    void DestroyValue()
    {
        if (m_p) {
            m_store.Destroy(m_p);
            m_p = nullptr;
        }
    }

    T* m_p = nullptr;
    [[no_unique_address]] KezAD::detail::ADValueStore<T> m_store;

    template <class U> friend class AD;
};

// A holder that refers to a value owned elsewhere; it never creates, changes or
// deletes the target, and the target must outlive it.
template <class T> class ADp : public AD<T>
{
public:
    ADp() = default;
    explicit ADp(const T* target) { this->m_p = const_cast<T*>(target); }
    ADp(const ADp& other) : AD<T>() { this->m_p = other.m_p; }
    ADp& operator=(const ADp& other)
    {
        this->Assign(other);
        return *this;
    }
    ~ADp() override { this->m_p = nullptr; }

    void SetNull(bool* changed = nullptr, KezAD::ADBase* previous = nullptr) override
    {
        ADp<T> null;
        this->Assign(null, changed, previous);
    }
    // Assign ignores an owning source, so a reference has no default to take.
    void SetDefault(bool* = nullptr, KezAD::ADBase* = nullptr) override {}
    KezAD::ADBase& Assign(const KezAD::ADBase& source, bool* changed = nullptr,
                          KezAD::ADBase* previous = nullptr) override
    {
        this->AssignReference(source, changed, previous);
        return *this;
    }
    KezAD::ADBase* CreateNull() const override { return new ADp<T>(); }
    KezAD::ADBase* CreateDefault() const override { return new ADp<T>(); }
    KezAD::ADBase* Clone() const override { return new ADp<T>(this->m_p); }
    KezAD::ADBase* CloneInPlace(KezAD::ADPlacement& placement) const override
    {
        if (typeid(*this) != typeid(ADp<T>))
            return nullptr;
        void* memory = placement.Allocate(sizeof(ADp<T>), alignof(ADp<T>));
        return memory ? ::new (memory) ADp<T>(this->m_p) : nullptr;
    }

protected:
    bool IsReferenceFamily() const override { return true; }
};

namespace KezAD {

// The process-wide default of a value type (what getters give for a missing or null
// column) and a null holder of it; built on first use, never changed, never destroyed.
template <class T> const T& GetSharedDefault()
{
    static const T* const s_pDefault = new T(ADValueTraits<T>::MakeSharedDefault());
    return *s_pDefault;
}
template <class T> const AD<T>& GetSharedNull()
{
    static const AD<T>* const s_pNull = new AD<T>();
    return *s_pNull;
}

// Null-pointer tolerant forms of Clone, CreateReference and Get.
inline ADBase* Clone(const ADBase* holder)
{
    return holder ? holder->Clone() : nullptr;
}
inline ADBase* CreateReference(const ADBase* holder)
{
    return holder ? holder->CreateReference() : nullptr;
}
template <class T> T* Get(const AD<T>* holder)
{
    return holder ? holder->Get() : nullptr;
}

// The AD<T> behind a holder, looking through holders nested as values
// (AD<ADpMT<std::wstring>> gives its ADpMT<std::wstring>); null when there is none.
template <class T> AD<T>* ADCast(ADBase* holder)
{
    while (holder) {
        if (holder->GetValueTypeId() == ADValueTypeId<T>())
            return static_cast<AD<T>*>(holder);
        holder = holder->GetInnerHolder();
    }
    return nullptr;
}
template <class T> const AD<T>* ADCast(const ADBase* holder)
{
    return ADCast<T>(const_cast<ADBase*>(holder));
}

// The process-wide null policies (ADTexterNullGlobalDefault, ADLesserNullGlobalDefault).
const ADTexterNullBase& GetGlobalDefaultNullTexter();
const ADLesserNullBase& GetGlobalDefaultNullLesser();
// The plain policies: the value's own text, order and equality.
const ADTexterBase& GetPlainTexter();
const ADLesserBase& GetPlainLesser();
const ADEqualizerBase& GetPlainEqualizer();

// Holders by pointer; a null pointer is accepted everywhere.
std::wstring& GetText(const ADBase* holder, std::wstring& out, const ADTexterBase& texter,
                      const ADTexterNullBase& nullTexter);
std::wstring& GetText(const ADBase* holder, std::wstring& out, const ADTexterNullBase& nullTexter);
std::wstring& GetText(const ADBase* holder, std::wstring& out); // plain texter, global-default null texter

bool IsEqual(const ADBase* a, const ADBase* b, const ADEqualizerBase& equalizer);
bool IsEqual(const ADBase* a, const ADBase* b);
bool IsLess(const ADBase* a, const ADBase* b, const ADLesserBase& lesser, const ADLesserNullBase& nullLesser);
bool IsLess(const ADBase* a, const ADBase* b, const ADLesserNullBase& nullLesser);
bool IsLess(const ADBase* a, const ADBase* b); // own order, global-default null lesser
// The order key of a non-null value under the lesser: only the plain lesser (the
// value's own order) has one, and only for value types that give one.
bool GetOrderKey(const ADBase* value, const ADLesserBase& lesser, std::uint64_t& key);
bool IsNotEqual(const ADBase* a, const ADBase* b, const ADEqualizerBase& equalizer);
bool IsNotEqual(const ADBase* a, const ADBase* b);
bool IsGreater(const ADBase* a, const ADBase* b, const ADLesserBase& lesser, const ADLesserNullBase& nullLesser,
               const ADEqualizerBase& equalizer);
bool IsGreater(const ADBase* a, const ADBase* b, const ADLesserNullBase& nullLesser);

// The text stream form: one value per stream, a null written as the marker.
inline constexpr wchar_t kNullMarker[] = L"$AD$NULL$AD\u00A7";
inline constexpr std::size_t kNullMarkerLength = 12;
std::wostream& WriteValue(const ADBase* holder, std::wostream& os);
std::wistream& ReadValue(ADBase* holder, std::wistream& is);

// Defaults for a specialization of ADValueTraits: value-initialized default, the
// type's own < and == when it has them, no text, no stream form.
template <class T> struct ADValueTraitsBase
{
    static T MakeDefault() { return T(); }
    static T MakeSharedDefault() { return ADValueTraits<T>::MakeDefault(); }
    static std::wstring& GetText(std::wstring& out, const T&)
    {
        out.clear();
        return out;
    }
    static bool IsLess(const T& a, const T& b)
    {
        if constexpr (requires { bool(a < b); })
            return a < b;
        else
            return false;
    }
    static bool IsEqual(const T& a, const T& b)
    {
        if constexpr (requires { bool(a == b); })
            return a == b;
        else
            return false;
    }
    static std::wostream& Write(std::wostream& os, const T&) { return os; }
    static std::wistream& Read(std::wistream& is, AD<T>&) { return is; }
};

namespace detail {
// The user's number format with digit grouping and no decimals.
std::wstring& FormatIntegerText(std::wstring& out, long long value);
std::wstring& FormatIntegerText(std::wstring& out, unsigned long long value);
} // namespace detail

// Numbers: 0, the grouped number as text, numeric order, decimal stream form
// (the stream's formatting state applies), read and assigned unless the stream failed.
template <class T> struct ADValueTraitsArithmetic : ADValueTraitsBase<T>
{
    static std::wstring& GetText(std::wstring& out, const T& v)
    {
        if constexpr (std::is_signed_v<T>)
            return detail::FormatIntegerText(out, static_cast<long long>(v));
        else
            return detail::FormatIntegerText(out, static_cast<unsigned long long>(v));
    }
    static bool IsLess(const T& a, const T& b) { return a < b; }
    static bool OrderKey(const T& v, std::uint64_t& key) requires std::is_integral_v<T>
    {
        if constexpr (std::is_signed_v<T>)
            key = static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) ^ (std::uint64_t{1} << 63);
        else
            key = static_cast<std::uint64_t>(v);
        return true;
    }
    static bool IsEqual(const T& a, const T& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const T& v) { return os << v; }
    static std::wistream& Read(std::wistream& is, AD<T>& holder)
    {
        T value{};
        is >> value;
        if (!is.fail())
            holder.Set(value);
        return is;
    }
};

// Holders used as values (AD<ADpMT<std::wstring>>): text, order and equality of the
// inner holders through the free functions; no stream form.
template <class H> struct ADValueTraitsHolder : ADValueTraitsBase<H>
{
    static std::wstring& GetText(std::wstring& out, const H& v) { return KezAD::GetText(&v, out); }
    static bool IsLess(const H& a, const H& b) { return KezAD::IsLess(&a, &b); }
    static bool IsEqual(const H& a, const H& b) { return KezAD::IsEqual(&a, &b); }
};

template <> struct ADValueTraits<std::wstring> : ADValueTraitsBase<std::wstring>
{
    static std::wstring& GetText(std::wstring& out, const std::wstring& v)
    {
        out = v;
        return out;
    }
    // Ordinal by code unit; a proper prefix first.
    static bool IsLess(const std::wstring& a, const std::wstring& b) { return a < b; }
    static bool IsEqual(const std::wstring& a, const std::wstring& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const std::wstring& v);
    static std::wistream& Read(std::wistream& is, AD<std::wstring>& holder);
};

// UTF-8 text: shown and streamed as its wide form, ordered by byte.
template <> struct ADValueTraits<std::string> : ADValueTraitsBase<std::string>
{
    static std::wstring& GetText(std::wstring& out, const std::string& v);
    static bool IsLess(const std::string& a, const std::string& b) { return a < b; }
    static bool IsEqual(const std::string& a, const std::string& b) { return a == b; }
    static std::wostream& Write(std::wostream& os, const std::string& v);
    static std::wistream& Read(std::wistream& is, AD<std::string>& holder);
};

template <> struct ADValueTraits<short> : ADValueTraitsArithmetic<short>
{
};
template <> struct ADValueTraits<int> : ADValueTraitsArithmetic<int>
{
};
template <> struct ADValueTraits<long> : ADValueTraitsArithmetic<long>
{
};
template <> struct ADValueTraits<float> : ADValueTraitsArithmetic<float>
{
    static std::wstring& GetText(std::wstring& out, const float& v);
};
template <> struct ADValueTraits<double> : ADValueTraitsArithmetic<double>
{
    static std::wstring& GetText(std::wstring& out, const double& v);
};

} // namespace KezAD

// ---- AD<T> members ----

template <class T> KezAD::ADBase* AD<T>::CreateReference() const
{
    return new ADp<T>(Get());
}

template <class T> std::wstring& AD<T>::GetText(std::wstring& out) const
{
    const T* value = Get();
    return KezAD::ADValueTraits<T>::GetText(out, value ? *value : KezAD::GetSharedDefault<T>());
}

template <class T> bool AD<T>::IsLess(const KezAD::ADBase& other) const
{
    const AD<T>* o = CastSameType(other);
    if (!o)
        return true;
    const T* b = o->Get();
    return KezAD::ADValueTraits<T>::IsLess(m_p ? *m_p : KezAD::GetSharedDefault<T>(),
                                           b ? *b : KezAD::GetSharedDefault<T>());
}

template <class T> bool AD<T>::IsEqual(const KezAD::ADBase& other) const
{
    const AD<T>* o = CastSameType(other);
    if (!o)
        return false;
    const T* b = o->Get();
    return KezAD::ADValueTraits<T>::IsEqual(m_p ? *m_p : KezAD::GetSharedDefault<T>(),
                                            b ? *b : KezAD::GetSharedDefault<T>());
}

template <class T> bool AD<T>::IsSameValue(const KezAD::ADBase& other) const
{
    const AD<T>* o = CastSameType(other);
    return o && o->Get() == m_p;
}

template <class T> std::wostream& AD<T>::Write(std::wostream& os) const
{
    const T* value = Get();
    return KezAD::ADValueTraits<T>::Write(os, value ? *value : KezAD::GetSharedDefault<T>());
}

template <class T> void AD<T>::HandOverTo(KezAD::ADBase& previous) const
{
    if (IsReferenceFamily()) {
        ADp<T> view(m_p);
        previous.Assign(view);
    } else {
        // Borrows this holder's value for the one call, then lets go of it.
        AD<T> view;
        view.m_p = m_p;
        previous.Assign(view);
        view.m_p = nullptr;
    }
}

template <class T> void AD<T>::AssignOwning(const KezAD::ADBase& source, bool* changed, KezAD::ADBase* previous)
{
    const AD<T>* src = CastSameType(source);
    if (!src)
        return;
    if (previous) {
        if (previous == this || !CastSameType(previous))
            return;
        HandOverTo(*previous);
    }
    if (src == this) {
        if (changed)
            *changed = false;
        return;
    }
    const T* value = src->Get();
    if (!value) {
        if (changed)
            *changed = m_p != nullptr;
        DestroyValue();
        return;
    }
    if (m_p) {
        if (changed) {
            if (KezAD::ADValueTraits<T>::IsEqual(*m_p, *value)) {
                *changed = false;
                return;
            }
            *changed = true;
        }
        if (m_p != value)
            *m_p = *value;
        return;
    }
    m_p = m_store.Create(*value);
    if (changed)
        *changed = true;
}

template <class T> void AD<T>::AssignReference(const KezAD::ADBase& source, bool* changed, KezAD::ADBase* previous)
{
    const AD<T>* src = CastSameType(source);
    if (!src || !src->IsReferenceFamily())
        return;
    if (previous) {
        AD<T>* prev = CastSameType(previous);
        if (prev == this || !prev || !prev->IsReferenceFamily())
            return;
        HandOverTo(*previous);
    }
    T* target = src == this ? m_p : src->Get();
    if (src != this && target != m_p) {
        m_p = target;
        if (changed)
            *changed = true;
    } else if (changed) {
        *changed = false;
    }
}
