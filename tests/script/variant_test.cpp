/*
 * Table-driven checks of Variant::ChangeType plus a few constructor and equality rules. Each
 * Conversion row gives a source variant, a target VarType, the expected HResult and, on success
 * only, the expected result. The loop converts into an output that already holds a marker text, so
 * a success must overwrite it and a failure must leave it exactly as it was. The second test pins
 * the form of the Missing variant, the integer values of the booleans, the sign-and-magnitude
 * layout of Decimal, and that two variants with equal values but different types compare unequal.
 */
#include "script/variant.h"

#include <gtest/gtest.h>

namespace zv::script {
namespace {

// One row of the table; rows that expect a failure leave expected default-built, because the loop
// compares the output with the marker instead.
struct Conversion {
    Variant from;
    VarType to;
    HResult status;
    Variant expected;  // checked only when status is S_OK
};

TEST(VariantTest, ChangeTypeFollowsTheAutomationRules) {
    // Worked roundings: 2.5 gives 2 and 3.5 gives 4, and Double(-2.5) gives -2, so ties go to the
    // even integer. "2147483648" is one past the largest VT_I4 and overflows, while UINT64_MAX
    // still fits VT_DECIMAL. Boolean true is -1 both as VT_I4 and as text. An empty Variant
    // becomes 0, an empty text or a null object, whereas Null and Missing fail for both targets
    // tried here.
    const Conversion cases[] = {
        // Texts to numbers: blanks allowed, whole numbers exact, halves to even.
        {Variant::String("3"), VT_I4, S_OK, Variant::Long(3)},
        {Variant::String(" -12 "), VT_I4, S_OK, Variant::Long(-12)},
        {Variant::String("2.5"), VT_I4, S_OK, Variant::Long(2)},
        {Variant::String("3.5"), VT_I4, S_OK, Variant::Long(4)},
        {Variant::String("1e3"), VT_I2, S_OK, Variant::Short(1000)},
        {Variant::String("abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::String(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::String("3x"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::String("inf"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {Variant::String("2147483648"), VT_I4, DISP_E_OVERFLOW, {}},
        {Variant::String("18446744073709551615"), VT_DECIMAL, S_OK,
         Variant::DecimalUnsigned(UINT64_MAX)},
        {Variant::String("true"), VT_BOOL, S_OK, Variant::Boolean(true)},
        {Variant::String("0"), VT_BOOL, S_OK, Variant::Boolean(false)},
        // Numbers and booleans to text.
        {Variant::Long(-42), VT_BSTR, S_OK, Variant::String("-42")},
        {Variant::Boolean(true), VT_BSTR, S_OK, Variant::String("-1")},
        {Variant::Double(2.0), VT_BSTR, S_OK, Variant::String("2")},
        {Variant::Double(0.1), VT_BSTR, S_OK, Variant::String("0.1")},
        {Variant::Float(2.5f), VT_BSTR, S_OK, Variant::String("2.5")},
        {Variant::DecimalUnsigned(UINT64_MAX), VT_BSTR, S_OK,
         Variant::String("18446744073709551615")},
        {Variant(), VT_BSTR, S_OK, Variant::String("")},
        // Between numbers.
        {Variant::Boolean(true), VT_I4, S_OK, Variant::Long(-1)},
        {Variant::Long(5), VT_BOOL, S_OK, Variant::Boolean(true)},
        {Variant::Double(-2.5), VT_I4, S_OK, Variant::Long(-2)},
        {Variant::Double(1e300), VT_I4, DISP_E_OVERFLOW, {}},
        {Variant::Double(1e300), VT_R4, DISP_E_OVERFLOW, {}},
        {Variant::Long(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {Variant::Long(70000), VT_I2, DISP_E_OVERFLOW, {}},
        {Variant::Decimal(-5), VT_I4, S_OK, Variant::Long(-5)},
        {Variant::DecimalUnsigned(UINT64_MAX), VT_I4, DISP_E_OVERFLOW, {}},
        {Variant::Long(7), VT_DECIMAL, S_OK, Variant::Decimal(7)},
        {Variant::Int(9), VT_I4, S_OK, Variant::Long(9)},
        {Variant(), VT_I4, S_OK, Variant::Long(0)},
        // Nulls, errors and objects convert to nothing else.
        {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {Variant::Missing(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {Variant::Missing(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::Object(nullptr), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {Variant::Long(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
        {Variant(), VT_DISPATCH, S_OK, Variant::Object(nullptr)},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.from.Describe() + " to " + std::to_string(c.to));
        // The marker is what exposes a failing conversion that still wrote into out.
        Variant out = Variant::String("untouched");
        EXPECT_EQ(c.from.ChangeType(c.to, out), c.status);
        if (c.status == S_OK) {
            EXPECT_EQ(out, c.expected);
        } else {
            EXPECT_EQ(out, Variant::String("untouched"));
        }
    }
}

// Missing is an error variant that carries DISP_E_PARAMNOTFOUND, and IsMissing recognises exactly
// that form.
TEST(VariantTest, OmittedArgumentAndBooleansHaveTheirAutomationForm) {
    Variant missing = Variant::Missing();
    EXPECT_EQ(missing.type(), VT_ERROR);
    EXPECT_EQ(missing.ErrorCode(), DISP_E_PARAMNOTFOUND);
    EXPECT_TRUE(missing.IsMissing());
    EXPECT_EQ(Variant::Boolean(true).IntegerValue(), VARIANT_TRUE);
    EXPECT_EQ(Variant::Boolean(false).IntegerValue(), VARIANT_FALSE);
    // Decimal keeps a sign flag and a magnitude, so -3 is stored as {true, 3}.
    EXPECT_EQ(Variant::Decimal(-3).DecimalValue(), (Decimal64{true, 3}));
    // Equal values of different types are different variants.
    EXPECT_NE(Variant::Long(1), Variant::Int(1));
    EXPECT_NE(Variant::Long(1), Variant::Short(1));
}

}  // namespace
}  // namespace zv::script
