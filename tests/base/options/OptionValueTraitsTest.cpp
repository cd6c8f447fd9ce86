#include "base/options/OptionValueTraits.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>

namespace {

using OptionInt = AD<COption<int>>;

OptionInt MakeInt(const wchar_t* name, int value)
{
    return OptionInt(COption<int>(name, AD<int>(value)));
}

const std::wstring& NameOf(const OptionInt& holder)
{
    return holder.Get()->GetValueName();
}

TEST(OptionHolderAssign, SameValueOtherNameWithFlagKeepsNameWithoutFlagCopiesIt)
{
    OptionInt target = MakeInt(L"Target", 5);
    const OptionInt source = MakeInt(L"Source", 5);
    bool changed = true;
    target.Assign(source, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(NameOf(target), L"Target");

    target.Assign(source);
    EXPECT_EQ(NameOf(target), L"Source");
}

TEST(OptionHolderAssign, OtherValueCopiesNameAndValue)
{
    OptionInt target = MakeInt(L"Target", 5);
    bool changed = false;
    target.Assign(MakeInt(L"Source", 6), &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(NameOf(target), L"Source");
    EXPECT_EQ(*target.Get()->GetValue().Get(), 6);
}

TEST(OptionHolderAssign, NullAndSelfReportNoChange)
{
    OptionInt null;
    bool changed = true;
    null.Assign(OptionInt(), &changed);
    EXPECT_FALSE(changed);

    OptionInt holder = MakeInt(L"A", 1);
    changed = true;
    holder.Assign(holder, &changed);
    EXPECT_FALSE(changed);

    changed = false;
    holder.Assign(OptionInt(), &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(holder.IsNull());
}

TEST(OptionHolderAssign, PreviousHolderOfAnotherTypeOrTheTargetBlocksTheAssignment)
{
    OptionInt target = MakeInt(L"A", 1);
    AD<COption<bool>> otherType(COption<bool>(L"B", AD<bool>(true)));
    bool changed = false;
    target.Assign(MakeInt(L"C", 2), &changed, &otherType);
    target.Assign(MakeInt(L"C", 2), &changed, &target);
    EXPECT_EQ(*target.Get()->GetValue().Get(), 1);
    EXPECT_FALSE(changed);

    OptionInt previous;
    target.Assign(MakeInt(L"C", 2), &changed, &previous);
    EXPECT_EQ(*target.Get()->GetValue().Get(), 2);
    ASSERT_FALSE(previous.IsNull());
    EXPECT_EQ(NameOf(previous), L"A");
    EXPECT_EQ(*previous.Get()->GetValue().Get(), 1);
}

TEST(OptionHolderAssign, SourceOfAnotherTypeChangesNothing)
{
    OptionInt target = MakeInt(L"A", 1);
    bool changed = true;
    target.Assign(AD<COption<unsigned int>>(COption<unsigned int>(L"A", AD<unsigned int>(9u))), &changed);
    EXPECT_TRUE(changed) << "the flag is not written";
    EXPECT_EQ(*target.Get()->GetValue().Get(), 1);
}

TEST(OptionHolderDefault, SetDefaultGivesTheEmptyOptionOnlyForASetValue)
{
    OptionInt set = MakeInt(L"Port", 7);
    bool changed = false;
    set.SetDefault(&changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(NameOf(set), L"Parameter");
    EXPECT_EQ(set.Get()->GetValue().Get(), nullptr);

    OptionInt nullValue(COption<int>(L"Port", AD<int>()));
    changed = true;
    nullValue.SetDefault(&changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(NameOf(nullValue), L"Port");

    std::unique_ptr<KezAD::ADBase> created(set.CreateDefault());
    EXPECT_FALSE(created->IsNull());
    EXPECT_TRUE(std::unique_ptr<KezAD::ADBase>(set.CreateNull())->IsNull());
}

TEST(OptionHolderCompare, ValuesOnlyAndOtherTypes)
{
    const OptionInt a = MakeInt(L"A", 1);
    const OptionInt b = MakeInt(L"B", 2);
    EXPECT_TRUE(a.IsLess(b));
    EXPECT_FALSE(b.IsLess(a));
    EXPECT_TRUE(a.IsEqual(MakeInt(L"Other", 1)));
    EXPECT_FALSE(a.IsEqual(b));
    // Null values are equal to each other, not to a set value.
    const OptionInt nullValue(COption<int>(L"N", AD<int>()));
    EXPECT_TRUE(nullValue.IsEqual(OptionInt()));
    EXPECT_FALSE(nullValue.IsEqual(a));

    const AD<COption<bool>> otherType(COption<bool>(L"A", AD<bool>(true)));
    EXPECT_TRUE(a.IsLess(otherType));
    EXPECT_FALSE(a.IsEqual(otherType));
    EXPECT_FALSE(a.IsSameType(otherType));
    EXPECT_TRUE(a.IsSameType(ADp<COption<int>>(a.Get())));
}

struct TextCase
{
    const char* label;
    std::shared_ptr<KezAD::ADBase> holder;
    std::wstring text;
};

template <class T> std::shared_ptr<KezAD::ADBase> Holder(const T& value)
{
    return std::make_shared<AD<COption<T>>>(COption<T>(L"Name", AD<T>(value)));
}

TEST(OptionHolderText, TextOfTheValueInItsStoredForm)
{
    const std::vector<TextCase> cases = {
        {"unsigned int max", Holder<unsigned int>(4294967295u), L"-1"},
        {"unsigned long", Holder<unsigned long>(4294967295ul), L"4294967295"},
        {"short negative", Holder<short>(-5), L"-5"},
        {"unsigned short max", Holder<unsigned short>(65535), L"65535"},
        {"unsigned char", Holder<unsigned char>(255), L"255"},
        {"int no grouping", Holder<int>(1234567), L"1234567"},
        {"long negative", Holder<long>(-2000000), L"-2000000"},
        {"bool true", Holder<bool>(true), L"Yes"},
        {"bool false", Holder<bool>(false), L"No"},
        {"text", Holder<std::wstring>(L"C:/Temp"), L"C:/Temp"},
        {"null value", std::make_shared<AD<COption<int>>>(COption<int>(L"Name", AD<int>())), L""},
        {"null holder", std::make_shared<AD<COption<int>>>(), L""},
        {"null name holder", std::make_shared<AD<COptionBase>>(), L"Parameter"},
        {"name holder", std::make_shared<AD<COptionBase>>(COptionBase(L"LogDir")), L"LogDir"},
    };
    for (const TextCase& c : cases) {
        std::wstring text = L"stale";
        c.holder->GetText(text);
        EXPECT_EQ(text, c.text) << c.label;
        std::wostringstream os;
        c.holder->Write(os);
        EXPECT_EQ(os.str(), c.text) << c.label;
    }
}

TEST(OptionHolderText, UuidTextParsesBack)
{
    CUUID id;
    ASSERT_TRUE(id.initFromString("49DEE533-C6FB-4837-9841B0BF403E0C89"));
    std::wstring text;
    Holder<CUUID>(id)->GetText(text);
    CUUID parsed;
    ASSERT_TRUE(parsed.initFromString(std::string(text.begin(), text.end())));
    EXPECT_EQ(parsed, id);
}

TEST(OptionHolderStream, ReadLeavesTheHolderUnchanged)
{
    OptionInt holder = MakeInt(L"A", 3);
    std::wistringstream is(L"42");
    holder.Read(is);
    EXPECT_EQ(*holder.Get()->GetValue().Get(), 3);
}

TEST(OptionHolderReference, CloneAndReferenceShareTheOption)
{
    auto owner = std::make_unique<OptionInt>(MakeInt(L"A", 3));
    ADp<COption<int>> reference(owner->Get());
    std::unique_ptr<KezAD::ADBase> clone(reference.Clone());
    std::unique_ptr<KezAD::ADBase> second(reference.CreateReference());
    EXPECT_TRUE(clone->IsSameValue(*owner));
    EXPECT_TRUE(second->IsSameValue(*owner));
    clone.reset();
    second.reset();
    EXPECT_EQ(*owner->Get()->GetValue().Get(), 3);

    // A reference takes only another reference, and SetDefault leaves it alone.
    bool changed = true;
    reference.SetDefault(&changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(reference.IsSameValue(*owner));
    const OptionInt other = MakeInt(L"B", 4);
    reference.Assign(other, &changed);
    EXPECT_TRUE(reference.IsSameValue(*owner));
    reference.Assign(ADp<COption<int>>(other.Get()), &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(reference.IsSameValue(other));
}

TEST(OptionNameHolder, ComparesNames)
{
    const AD<COptionBase> a(COptionBase(L"Alpha"));
    const AD<COptionBase> b(COptionBase(L"beta"));
    EXPECT_TRUE(a.IsLess(b));
    EXPECT_TRUE(a.IsEqual(AD<COptionBase>(COptionBase(L"Alpha"))));
    EXPECT_FALSE(a.IsEqual(AD<COptionBase>(COptionBase(L"alpha"))));
}

} // namespace
