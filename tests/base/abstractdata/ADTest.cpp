/*
 * Pins down how holders behave as nullable values: owning holders copy and keep their object in
 * place, while reference holders store an address and compare by it. The tests go from Assign with
 * its change flag and previous holder, through the factories and in-place cloning, to comparison,
 * the text stream form and number formatting. Flags are often preset to the value a test does not
 * expect, so that a call which fails to write them is noticed. Null holders and missing holders
 * (null pointers) are separate cases throughout.
 */
#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADUUID.h"
#include "support/TimeZoneFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

// A holder used as a value, for the nesting cases.
template <> struct KezAD::ADValueTraits<ADp<int>> : KezAD::ADValueTraitsHolder<ADp<int>>
{
};

namespace {

using WString = AD<std::wstring>;

// Takes over the raw pointer a factory returns. In a check such as Own(x.CreateNull())->IsNull()
// the holder is deleted at the end of the full expression.
std::unique_ptr<KezAD::ADBase> Own(KezAD::ADBase* p)
{
    return std::unique_ptr<KezAD::ADBase>(p);
}

std::wstring Text(const KezAD::ADBase& holder)
{
    std::wstring out;
    return holder.GetText(out);
}

// ---- Assign of the owning family ----

TEST(ADAssign, IgnoresAnotherValueTypeAndLeavesTheFlag)
{
    WString target(L"keep");
    AD<int> source(5);
    bool changed = true;
    // Another value type makes Assign do nothing, down to not writing the flag: it starts at true,
    // so a written false would show.
    target.Assign(source, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(*target.Get(), L"keep");
}

TEST(ADAssign, EqualValueWithFlagKeepsTheObjectAndReportsNoChange)
{
    WString target(L"same");
    const std::wstring* before = target.Get();
    WString source(L"same");
    // Preset to true, so the false checked below must have been written by the call. The unchanged
    // address then shows that the equal value did not replace the object.
    bool changed = true;
    target.Assign(source, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(target.Get(), before);
}

TEST(ADAssign, CopiesInPlaceAndReportsChanges)
{
    struct Case
    {
        const char* name;
        bool targetNull;
        bool sourceNull;
        bool expectChanged;
        bool expectNull;
    };
    const std::vector<Case> cases = {
        {"value over value", false, false, true, false},
        {"value over null", true, false, true, false},
        {"null over value", false, true, true, true},
        {"null over null", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WString target = c.targetNull ? WString() : WString(L"old");
        WString source = c.sourceNull ? WString() : WString(L"new");
        const std::wstring* before = target.Get();
        // Preset to the opposite of the expected answer, so an Assign that left the flag alone
        // would fail the case.
        bool changed = !c.expectChanged;
        target.Assign(source, &changed);
        EXPECT_EQ(changed, c.expectChanged);
        EXPECT_EQ(target.IsNull(), c.expectNull);
        if (!c.expectNull) {
            EXPECT_EQ(*target.Get(), L"new");
        }
        // Only value over value has an object both before and after the call, so the address can
        // be compared in that case alone.
        if (!c.targetNull && !c.sourceNull) {
            EXPECT_EQ(target.Get(), before) << "the holder keeps its object";
        }
    }
}

TEST(ADAssign, SelfAssignReportsNoChange)
{
    WString target(L"x");
    bool changed = true;
    target.Assign(target, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(*target.Get(), L"x");
}

TEST(ADAssign, PreviousHolderReceivesTheOldValue)
{
    WString target(L"old");
    WString previous(L"junk");
    bool changed = false;
    target.Assign(WString(L"new"), &changed, &previous);
    EXPECT_TRUE(changed);
    EXPECT_EQ(*target.Get(), L"new");
    EXPECT_EQ(*previous.Get(), L"old");

    WString nullTarget;
    // previous still holds L"old" from the call above, so it has to be set to null and not merely
    // left alone. The call also shows that the flag pointer may be null.
    nullTarget.Assign(WString(L"v"), nullptr, &previous);
    EXPECT_TRUE(previous.IsNull()) << "the previous value was null";
}

TEST(ADAssign, PreviousThatIsSelfOrOfAnotherTypeMakesItANoOperation)
{
    WString target(L"old");
    bool changed = true;
    // Naming the target as its own previous holder would need it to take the new and the old value
    // at once. The whole assignment is dropped instead, and L"old" stays.
    target.Assign(WString(L"new"), &changed, &target);
    EXPECT_EQ(*target.Get(), L"old");
    EXPECT_TRUE(changed);

    AD<int> other(1);
    // The previous holder has another value type and could not take the text, so the target is
    // left alone too instead of losing its old value.
    target.Assign(WString(L"new"), &changed, &other);
    EXPECT_EQ(*target.Get(), L"old");
    EXPECT_EQ(*other.Get(), 1);
}

TEST(ADAssign, SetNullSetDefaultAndSet)
{
    WString value(L"x");
    bool changed = false;
    // The default text is empty but not null. The holder goes from L"x" to L"", then to null, then
    // to L"y", and each step counts as a change.
    value.SetDefault(&changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(*value.Get(), L"");
    value.SetNull(&changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(value.IsNull());
    value.Set(L"y", &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(*value.Get(), L"y");
}

// ---- The reference family ----

TEST(ADpAssign, RepointsAndComparesIdentityOnly)
{
    std::wstring first = L"same";
    std::wstring second = L"same";
    ADp<std::wstring> ref(&first);
    bool changed = false;
    ref.Assign(ADp<std::wstring>(&second), &changed);
    EXPECT_TRUE(changed) << "equal texts at other addresses";
    EXPECT_EQ(ref.Get(), &second);
    // The same address again is no change, even though the source is a new temporary holder.
    ref.Assign(ADp<std::wstring>(&second), &changed);
    EXPECT_FALSE(changed);

    ADp<std::wstring> previous;
    // previous receives the old address, &second, and not a copy of the text.
    ref.Assign(ADp<std::wstring>(&first), nullptr, &previous);
    EXPECT_EQ(previous.Get(), &second);
    EXPECT_EQ(second, L"same") << "a reference never changes its target";
}

TEST(ADpAssign, IgnoresOwningSourcesAndHasNoDefault)
{
    std::wstring target = L"t";
    ADp<std::wstring> ref(&target);
    bool changed = true;
    // An owning holder is not accepted as a source for a reference. Pointing at this temporary's
    // text would leave ref dangling once the statement ends.
    ref.Assign(WString(L"owned"), &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(ref.Get(), &target);
    // A reference has no object of its own to reset, so SetDefault leaves it where it points.
    // SetNull below drops the address and leaves the target's text as it was.
    ref.SetDefault(&changed);
    EXPECT_EQ(ref.Get(), &target);
    ref.SetNull(&changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(ref.IsNull());
    EXPECT_EQ(target, L"t");
}

TEST(ADFactories, FamiliesAreKept)
{
    std::wstring target = L"t";
    WString owning(L"o");
    ADp<std::wstring> reference(&target);

    auto clone = Own(reference.Clone());
    // The factories return the base type, and both families can be read through AD<std::wstring>,
    // so one cast serves the reference clone here and the owning clone below.
    EXPECT_EQ(static_cast<AD<std::wstring>*>(clone.get())->Get(), &target);
    auto fromOwning = Own(owning.CreateReference());
    EXPECT_EQ(static_cast<AD<std::wstring>*>(fromOwning.get())->Get(), owning.Get());
    // The owning temporary is gone after this statement. The reference made from it is null and
    // points at nothing, so it can still be examined.
    auto nullReference = Own(WString().CreateReference());
    EXPECT_TRUE(nullReference->IsNull());
    EXPECT_NE(dynamic_cast<ADp<std::wstring>*>(nullReference.get()), nullptr);

    auto ownedClone = Own(owning.Clone());
    EXPECT_NE(static_cast<AD<std::wstring>*>(ownedClone.get())->Get(), owning.Get()) << "deep copy";
    EXPECT_TRUE(Own(owning.CreateNull())->IsNull());
    EXPECT_EQ(Text(*Own(owning.CreateDefault())), L"");
    // The defaults differ by family: an owning holder gets a real, empty text, whereas a reference
    // has no object to point at and becomes null.
    EXPECT_FALSE(Own(owning.CreateDefault())->IsNull());
    EXPECT_TRUE(Own(reference.CreateDefault())->IsNull());
    // The free functions accept a missing holder and pass the null on, so callers need no check of
    // their own.
    EXPECT_EQ(KezAD::Clone(nullptr), nullptr);
    EXPECT_EQ(KezAD::CreateReference(nullptr), nullptr);
    EXPECT_EQ(KezAD::Get<std::wstring>(nullptr), nullptr);
}

// Hands out one buffer, once.
class COneBuffer final : public KezAD::ADPlacement
{
public:
    // room is the size that Allocate admits to, so a test can make it refuse. It must not exceed
    // the 128 bytes of m_aBytes, since the size check looks at room alone.
    explicit COneBuffer(std::size_t room) : m_nRoom(room) {}
    void* Allocate(std::size_t size, std::size_t alignment) override
    {
        // Recorded before the checks, so Asked() also tells the size of a refused request.
        m_nAsked = size;
        // A null result means that there is no place. A second request is refused as well, because
        // the bytes may still hold a live object.
        if (m_bUsed || size > m_nRoom || alignment > alignof(std::max_align_t))
            return nullptr;
        m_bUsed = true;
        return m_aBytes;
    }
    std::size_t Asked() const { return m_nAsked; }

private:
    // Aligned for std::max_align_t, which is also the strictest alignment that Allocate accepts.
    alignas(std::max_align_t) unsigned char m_aBytes[128];
    std::size_t m_nRoom;
    std::size_t m_nAsked = 0;
    bool m_bUsed = false;
};

TEST(ADFactories, CloneInPlaceOnlyForThePlainFamilies)
{
    const std::wstring target = L"target";
    const AD<std::wstring> owning(L"own");
    const AD<std::wstring> null{};
    const ADp<std::wstring> reference(&target);
    const ADMT<std::wstring> locked(AD<std::wstring>(L"locked"));
    const ADpMT<std::wstring> lockedReference(&target);
    struct Case
    {
        const char* name;
        const KezAD::ADBase* holder;
        bool placed;
    };
    const Case cases[] = {
        {"owning", &owning, true},
        {"null", &null, true},
        {"reference", &reference, true},
        {"locked", &locked, false},
        {"locked reference", &lockedReference, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COneBuffer buffer(128);
        KezAD::ADBase* clone = c.holder->CloneInPlace(buffer);
        // A clone must appear exactly where placed is set. The locked families return null, and
        // the loop then moves on because there is nothing to compare or destroy.
        ASSERT_EQ(clone != nullptr, c.placed);
        if (!clone)
            continue;
        EXPECT_EQ(typeid(*clone), typeid(*c.holder));
        // For the null row this rests on two null holders being equal, as the null handling table
        // below states.
        EXPECT_TRUE(KezAD::IsEqual(clone, c.holder));
        EXPECT_EQ(clone->IsNull(), c.holder->IsNull());
        // The clone lives in the buffer's bytes and was not made by a plain new, so its destructor
        // is called directly; delete would be wrong here. It has to happen before buffer goes out
        // of scope.
        clone->~ADBase();
    }
    {
        // With a room of 0 the request is refused, yet the recorded size shows that the holder
        // asked for exactly its own sizeof.
        COneBuffer full(0);
        EXPECT_EQ(owning.CloneInPlace(full), nullptr) << "no room, no clone";
        EXPECT_EQ(full.Asked(), sizeof(AD<std::wstring>));
    }
    COneBuffer buffer(128);
    KezAD::ADBase* clone = reference.CloneInPlace(buffer);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(static_cast<AD<std::wstring>*>(clone)->Get(), &target) << "a reference stays a reference";
    clone->~ADBase();
}

TEST(ADFactories, SameValueAndSameType)
{
    std::wstring target = L"t";
    ADp<std::wstring> a(&target);
    ADp<std::wstring> b(&target);
    WString copy(L"t");
    // IsSameValue asks whether both holders use the same stored object: a and b share &target,
    // while copy has an equal text elsewhere. Two null holders count as the same.
    EXPECT_TRUE(a.IsSameValue(b));
    EXPECT_FALSE(a.IsSameValue(copy)) << "equal values stored apart";
    EXPECT_TRUE(WString().IsSameValue(WString()));
    // The type check looks at the value type alone, so a reference and an owning holder of the
    // same type match.
    EXPECT_TRUE(a.IsSameType(copy));
    EXPECT_FALSE(copy.IsSameType(AD<int>(1)));
}

// ---- Free functions ----

TEST(ADFreeFunctions, NullHandlingTable)
{
    // None stands for no holder at all, Null for a holder without a value.
    enum Kind
    {
        None,
        Null,
        Value
    };
    struct Case
    {
        Kind a;
        Kind b;
        bool equal;
        bool less;
    };
    // The table is not symmetric. A missing left side is never equal and is less in both rows
    // given, even against another missing one, while a null left side equals a missing right side.
    // Swapping the arguments can therefore change the answer.
    const std::vector<Case> cases = {
        {None, None, false, true},   {None, Value, false, true},  {Null, None, true, false},
        {Null, Null, true, false},   {Null, Value, false, true},  {Value, None, false, false},
        {Value, Null, false, false}, {Value, Value, true, false},
    };
    WString null;
    WString value(L"v");
    // Value against Value compares the one holder with itself, hence equal and not less.
    auto pick = [&](Kind k) -> const KezAD::ADBase* { return k == None ? nullptr : k == Null ? &null : &value; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a=" << c.a << " b=" << c.b);
        EXPECT_EQ(KezAD::IsEqual(pick(c.a), pick(c.b)), c.equal);
        EXPECT_EQ(KezAD::IsLess(pick(c.a), pick(c.b)), c.less);
    }
}

TEST(ADFreeFunctions, StringOrder)
{
    // Null comes before the empty text, and the rest follows character codes: L"B" (66) precedes
    // L"a" (97), and L"a" precedes the longer L"ab". Neighbours are checked in both directions.
    const std::vector<std::unique_ptr<KezAD::ADBase>> ascending = [] {
        std::vector<std::unique_ptr<KezAD::ADBase>> v;
        v.push_back(std::make_unique<WString>());
        v.push_back(std::make_unique<WString>(L""));
        v.push_back(std::make_unique<WString>(L"B"));
        v.push_back(std::make_unique<WString>(L"a"));
        v.push_back(std::make_unique<WString>(L"ab"));
        return v;
    }();
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(KezAD::IsLess(ascending[i].get(), ascending[i + 1].get()));
        EXPECT_FALSE(KezAD::IsLess(ascending[i + 1].get(), ascending[i].get()));
        EXPECT_TRUE(KezAD::IsGreater(ascending[i + 1].get(), ascending[i].get(), KezAD::GetGlobalDefaultNullLesser()));
        EXPECT_TRUE(KezAD::IsNotEqual(ascending[i].get(), ascending[i + 1].get()));
    }
    EXPECT_TRUE(KezAD::IsNotEqual(nullptr, ascending[0].get()));
    // ascending[0] is the null holder: a missing holder is unequal to it and greater than it.
    EXPECT_TRUE(KezAD::IsGreater(nullptr, ascending[0].get(), KezAD::GetGlobalDefaultNullLesser()));
    EXPECT_FALSE(KezAD::IsGreater(ascending[1].get(), ascending[1].get(), KezAD::GetGlobalDefaultNullLesser()));
}

TEST(ADFreeFunctions, ValuesOfDifferentTypesAreLessBothWays)
{
    WString text(L"x");
    AD<CUUID> uuid;
    uuid.SetDefault();
    // Across types both directions are true, so the result is no order, and the holders are still
    // not equal.
    EXPECT_TRUE(text.IsLess(uuid));
    EXPECT_TRUE(uuid.IsLess(text));
    EXPECT_FALSE(text.IsEqual(uuid));
}

TEST(ADFreeFunctions, ADCastLooksThroughNestedHolders)
{
    int number = 7;
    // The braces are needed. With parentheses, ADp<int>(&number) would be read as a parameter
    // named number and the whole line as a function declaration.
    AD<ADp<int>> nested{ADp<int>(&number)};
    // The outer holder's value is itself a holder of int, and the cast returns that inner one. For
    // plain below the type already matches, so the same pointer comes back.
    const AD<int>* inner = KezAD::ADCast<int>(&nested);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Get(), &number);
    EXPECT_EQ(KezAD::ADCast<std::wstring>(&nested), nullptr);
    AD<int> plain(1);
    EXPECT_EQ(KezAD::ADCast<std::wstring>(&plain), nullptr);
    EXPECT_EQ(KezAD::ADCast<int>(&plain), &plain);
    EXPECT_EQ(KezAD::ADCast<int>(static_cast<KezAD::ADBase*>(nullptr)), nullptr);
    EXPECT_EQ(Text(nested), L"7");
}

TEST(ADFreeFunctions, NestedHoldersAssignInPlace)
{
    int first = 5;
    int second = 6;
    AD<ADp<int>> holder{ADp<int>(&first)};
    const ADp<int>* inner = holder.Get();
    bool changed = false;
    // The source is a temporary with its own inner reference. Only the address in it is taken
    // over, so a pointer from an earlier Get stays valid.
    holder.Assign(AD<ADp<int>>{ADp<int>(&second)}, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(holder.Get(), inner) << "the inner reference is re-pointed, not replaced";
    EXPECT_EQ(inner->Get(), &second);
    std::unique_ptr<KezAD::ADBase> clone(holder.Clone());
    // The clone owns a new inner holder, but that one is still a reference and leads to second.
    EXPECT_EQ(KezAD::ADCast<int>(clone.get())->Get(), &second);
}

TEST(ADFreeFunctions, SharedDefaults)
{
    EXPECT_EQ(KezAD::GetSharedDefault<std::wstring>(), L"");
    // Equal addresses show that the calls share one object per type instead of building a new one.
    EXPECT_EQ(&KezAD::GetSharedDefault<int>(), &KezAD::GetSharedDefault<int>());
    EXPECT_TRUE(KezAD::GetSharedNull<std::wstring>().IsNull());
    // IsNull is asked of the CUUID itself here, whereas the line above asks a holder.
    EXPECT_TRUE(KezAD::GetSharedDefault<CUUID>().IsNull());
    EXPECT_EQ(Text(WString()), L"") << "a null holder prints the shared default";
}

// ---- Text stream form ----

std::wstring Written(const KezAD::ADBase* holder)
{
    std::wostringstream os;
    KezAD::WriteValue(holder, os);
    return os.str();
}

TEST(ADStream, WriteForms)
{
    AD<CUUID> nullUuid;
    EXPECT_EQ(Written(&nullUuid), L"$AD$NULL$AD\u00A7");
    // Ties the length constant to the marker text, so that changing one without the other is
    // noticed.
    EXPECT_EQ(std::wstring(KezAD::kNullMarker).size(), KezAD::kNullMarkerLength);
    EXPECT_EQ(Written(nullptr), L"");
    WString twoWords(L"two words");
    EXPECT_EQ(Written(&twoWords), L"two words");
    AD<int> number(42);
    std::wostringstream padded;
    // The text has two characters and the width is 8, so six blanks go in front.
    padded.width(8);
    KezAD::WriteValue(&number, padded);
    EXPECT_EQ(padded.str(), L"      42") << "the width applies once, to the whole text";
}

TEST(ADStream, ReadForms)
{
    struct Case
    {
        const wchar_t* text;
        bool startNull;
        bool expectNull;
        const wchar_t* expect;
    };
    // A holder that starts as L"keep" reveals whether reading touched it: empty input leaves it,
    // and the marker turns it to null even with more text behind it. Ordinary text skips leading
    // blanks and ends at the next blank, so L"two words" gives L"two".
    const std::vector<Case> cases = {
        {L"abc", true, false, L"abc"},
        {L"two words", true, false, L"two"},
        {L"", false, false, L"keep"},
        {L"$AD$NULL$AD\u00A7", false, true, L""},
        {L"$AD$NULL$AD\u00A7tail", false, true, L""},
        {L"a very long word that exceeds the marker", true, false, L"a"},
        {L"  lead", true, false, L"lead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text: " << testing::PrintToString(std::wstring(c.text)));
        WString holder = c.startNull ? WString() : WString(L"keep");
        std::wistringstream is(c.text);
        KezAD::ReadValue(&holder, is);
        EXPECT_EQ(holder.IsNull(), c.expectNull);
        if (!c.expectNull) {
            EXPECT_EQ(*holder.Get(), c.expect);
        }
    }
}

TEST(ADStream, ReadStopsAtALineFeedAndLeavesIt)
{
    WString holder(L"keep");
    // The input begins like the null marker but breaks off after six characters. What was read
    // while looking for the marker must then become the value, and the line feed stays in the
    // stream for the caller.
    std::wistringstream is(L"$AD$NU\nrest");
    KezAD::ReadValue(&holder, is);
    EXPECT_EQ(*holder.Get(), L"$AD$NU");
    EXPECT_EQ(is.get(), L'\n');
}

TEST(ADStream, MarkerReadsIntoAnyHolder)
{
    AD<int> number(3);
    std::wistringstream is(L"$AD$NULL$AD\u00A7");
    // The marker is recognised for an int holder too, although an int could not be parsed from it.
    KezAD::ReadValue(&number, is);
    EXPECT_TRUE(number.IsNull());
    // Without a holder the call still returns the stream it was given, so calls can be chained.
    EXPECT_EQ(&KezAD::ReadValue(nullptr, is), &is);
}

TEST(ADStream, UuidRoundTripAndOrder)
{
    // The first digits decide the order: low ends in FF but starts with zeros, and high starts
    // with A.
    const CUUID low("00000000-0000-0000-00000000000000FF");
    const CUUID high("A0000000-0000-0000-0000000000000000");
    AD<CUUID> a(low);
    AD<CUUID> b(high);
    EXPECT_TRUE(a.IsLess(b));
    EXPECT_FALSE(b.IsLess(a));
    EXPECT_EQ(Text(a), L"00000000-0000-0000-00000000000000FF");

    AD<CUUID> back;
    std::wistringstream is(Written(&b));
    KezAD::ReadValue(&back, is);
    EXPECT_TRUE(back.IsEqual(b));

    // back still holds the value of high from the round trip, so the null CUUID found below must
    // come from this read. The holder itself is not null; the CUUID inside it is.
    std::wistringstream garbage(L"not-a-uuid");
    KezAD::ReadValue(&back, garbage);
    EXPECT_FALSE(back.IsNull());
    EXPECT_TRUE(back.Get()->IsNull()) << "assigned whatever the parser makes of it";
}

TEST(ADStream, NumbersReadOnlyWhenTheStreamDidNotFail)
{
    AD<int> number(1);
    // Extracting an int from L"x12" fails, and the standard library then writes 0 to the variable
    // it was given. The holder keeps 1, so the result is stored only after a successful read.
    std::wistringstream bad(L"x12");
    KezAD::ReadValue(&number, bad);
    EXPECT_EQ(*number.Get(), 1);
    std::wistringstream good(L"-12");
    KezAD::ReadValue(&number, good);
    EXPECT_EQ(*number.Get(), -12);
}

// ---- Storage ----

TEST(ADStorage, GetStaysStableAcrossAssignments)
{
    AD<int> small(1);
    const int* address = small.Get();
    // Set writes into the existing object, so a pointer from Get can be kept across assignments.
    small.Set(2);
    EXPECT_EQ(small.Get(), address);
    AD<std::wstring> text(L"a");
    const std::wstring* textAddress = text.Get();
    // The longer text moves the characters to the heap, but the std::wstring object itself stays
    // at its address.
    text.Set(L"a much longer text that leaves the small-string buffer");
    EXPECT_EQ(text.Get(), textAddress);
    AD<int> copy(small);
    EXPECT_NE(copy.Get(), small.Get());
    EXPECT_EQ(*copy.Get(), 2);
}

// ---- Float text ----

class ADFloatText : public kez::test::TimeZoneFixture
{
};

TEST_F(ADFloatText, IsTheLocaleNumberWithTwoDecimals)
{
    struct Case
    {
        const char* name;
        bool german;
        float value;
        const wchar_t* text;
    };
    // 2.126 has a third decimal and rounds up to 2.13; the other values are exact in a float, so
    // their texts show grouping, sign and separators alone.
    const Case cases[] = {
        {"Grouped", false, 1234.5f, L"1,234.50"},
        {"Small", false, 0.25f, L"0.25"},
        {"Zero", false, 0.0f, L"0.00"},
        {"Negative", false, -1234567.25f, L"-1,234,567.25"},
        {"RoundedToTwoDecimals", false, 2.126f, L"2.13"},
        {"GermanSeparators", true, 1234.5f, L"1.234,50"},
        {"GermanNegative", true, -0.75f, L"-0,75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each row, as the German record would otherwise stay in force for a later one.
        UseLocale(c.german ? German() : kez::win::LocaleRecord{});
        const AD<float> value(c.value);
        EXPECT_EQ(Text(value), c.text);
        float referred = c.value;
        // The same number is formatted three ways, through an owning holder, a reference and the
        // default texter, and all have to agree.
        const ADp<float> reference(&referred);
        EXPECT_EQ(Text(reference), c.text);
        std::wstring out;
        EXPECT_EQ(KezAD::GetText(&value, out, ADTexter<float, KezAD::ADTexterDataDefault>(),
                                 KezAD::ADTexterNullGlobalDefault()),
                  c.text);
    }
}

} // namespace
