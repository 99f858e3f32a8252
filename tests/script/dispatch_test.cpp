/*
 * Tests the dispatch layer, which routes a call by name or numeric id through an interface table
 * to a member function. The layer checks the argument count, converts arguments and results to
 * their declared types and reports failures as dispatch error codes. Probe declares a small table
 * whose members record or return what they receive, and each test calls them through InvokeByName
 * or Invoke and checks the value or the error code. The last test checks that a FunctionObject
 * answers only a method call on DISPID_VALUE.
 */
#include "script/dispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "script/function_object.h"
#include "script/interface_table.h"

namespace zv::script {
namespace {

// A small interface that shows what its members receive.
class Probe : public ScriptObject<Probe> {
public:
    // Built once as a function-local static. Each row gives the member id, its name, the
    // invocation kind, the parameter specs, the declared result type and the member function. Id 3
    // appears twice, once as kGet and once as kPut, so one name serves both the property read and
    // the write.
    static const InterfaceTable<Probe>& Table() {
        using namespace table;
        static const InterfaceTable<Probe> kTable(
            "IProbe",
            {
                {1, "Echo", kMethod, {Var("a"), OptVar("b")}, ResultType::Variant, &Probe::Echo},
                {2, "Twice", kMethod, {Long("n")}, ResultType::Long, &Probe::Twice},
                {3, "Name", kGet, {}, ResultType::Bstr, &Probe::get_Name},
                {3, "Name", kPut, {Bstr("value")}, ResultType::None, &Probe::put_Name},
                {4, "Fail", kMethod, {}, ResultType::Long, &Probe::Fail},
                {5, "Count", kGet, {}, ResultType::Long, &Probe::get_Count},
                {6, "Take", kMethod, {Disp("f")}, ResultType::Bool, &Probe::Take},
            });
        return kTable;
    }

    // Public so tests can see what Echo received; each Echo call overwrites it.
    std::vector<Variant> lastArgs;
    std::string name = "probe";

private:
    Variant Echo(const CallArgs& a) {
        lastArgs = {a[0], a[1]};
        // Returns the second argument unchanged, so a test sees exactly what reached the optional
        // slot.
        return a[1];
    }
    Variant Twice(const CallArgs& a) { return Variant::Long(a.Long(0) * 2); }
    Variant get_Name(const CallArgs&) { return Variant::String(name); }
    Variant put_Name(const CallArgs& a) {
        name = a.Text(0);
        return Variant::Long(99);  // a put has no result, whatever the member returns
    }
    Variant Fail(const CallArgs&) { throw std::runtime_error("boom"); }
    // Returns text on purpose: the declared Long result turns "12" into Long(12).
    Variant get_Count(const CallArgs&) { return Variant::String("12"); }
    // The declared result is Bool, so this Long 1 or 0 comes back as Boolean true or false.
    Variant Take(const CallArgs& a) { return Variant::Long(a.Object(0) ? 1 : 0); }
};

TEST(DispatchTest, OmittedOptionalArgumentArrivesAsError) {
    auto probe = std::make_shared<Probe>();
    // Only one argument is passed for a member with one required and one optional parameter, yet
    // the call succeeds with the optional slot filled.
    InvokeResult r = probe->InvokeByName("Echo", InvokeKind::Method, {Variant::Long(1)});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), Variant::Missing());
    EXPECT_EQ(probe->lastArgs[1].ErrorCode(), DISP_E_PARAMNOTFOUND);
    // Given arguments arrive as passed, whatever their type.
    r = probe->InvokeByName("Echo", InvokeKind::Method, {Variant::Null(), Variant::Short(5)});
    EXPECT_EQ(r.value(), Variant::Short(5));
    EXPECT_EQ(probe->lastArgs[0], Variant::Null());
}

TEST(DispatchTest, ArgumentsAndResultsTakeTheirDeclaredTypes) {
    auto probe = std::make_shared<Probe>();
    // Twice declares a Long parameter, so the string "3" converts to 3 and gives 6, and true
    // converts to -1 and gives -2. The string "x" has no number and fails with a type mismatch.
    EXPECT_EQ(probe->Invoke(2, InvokeKind::Method, {Variant::String("3")}).value(),
              Variant::Long(6));
    EXPECT_EQ(probe->Invoke(2, InvokeKind::Method, {Variant::Boolean(true)}).value(),
              Variant::Long(-2));
    EXPECT_EQ(probe->Invoke(2, InvokeKind::Method, {Variant::String("x")}).error().code,
              DISP_E_TYPEMISMATCH);
    // get_Count returns the string "12", which becomes Long 12 through the declared result type.
    EXPECT_EQ(probe->Invoke(5, InvokeKind::Get, {}).value(), Variant::Long(12));
    // Long 7 goes to a Bstr parameter, so the name becomes "7", and the 99 that put_Name returns
    // is dropped.
    EXPECT_TRUE(probe->Invoke(3, InvokeKind::Put, {Variant::Long(7)}).value().IsEmpty());
    EXPECT_EQ(probe->name, "7");
    EXPECT_EQ(probe->Invoke(3, InvokeKind::Get, {}).value(), Variant::String("7"));
    // A script's null for an object parameter is a null object.
    EXPECT_EQ(probe->Invoke(6, InvokeKind::Method, {Variant::Null()}).value(),
              Variant::Boolean(false));
    EXPECT_EQ(probe->Invoke(6, InvokeKind::Method, {Variant::Object(probe)}).value(),
              Variant::Boolean(true));
    EXPECT_EQ(probe->Invoke(6, InvokeKind::Method, {Variant::String("f")}).error().code,
              DISP_E_TYPEMISMATCH);
}

TEST(DispatchTest, LookUpAndInvocationErrors) {
    auto probe = std::make_shared<Probe>();
    struct Case {
        const char* name;
        InvokeKind kind;
        size_t argCount;
        HResult code;
    };
    // Each case calls by name with argCount copies of Long 1. A name that exists only under
    // another kind gives member-not-found, while a known method with the wrong count gives
    // bad-param-count. Echo accepts one or two arguments, so three is too many.
    const Case cases[] = {
        {"Nothing", InvokeKind::Method, 0, DISP_E_UNKNOWNNAME},
        {"Name", InvokeKind::Method, 0, DISP_E_MEMBERNOTFOUND},  // a property, not a method
        {"Twice", InvokeKind::Get, 1, DISP_E_MEMBERNOTFOUND},
        {"Twice", InvokeKind::Method, 0, DISP_E_BADPARAMCOUNT},
        {"Twice", InvokeKind::Method, 2, DISP_E_BADPARAMCOUNT},
        {"Echo", InvokeKind::Method, 3, DISP_E_BADPARAMCOUNT},
        {"Fail", InvokeKind::Method, 0, DISP_E_EXCEPTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvokeResult r =
            probe->InvokeByName(c.name, c.kind, std::vector<Variant>(c.argCount, Variant::Long(1)));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_FALSE(r.error().message.empty());
    }
    // An id absent from the table gives member-not-found rather than unknown-name, since no name
    // was looked up.
    EXPECT_EQ(probe->Invoke(77, InvokeKind::Method, {}).error().code, DISP_E_MEMBERNOTFOUND);
}

TEST(DispatchTest, NamesResolveExactlyFirstThenWithoutCase) {
    auto probe = std::make_shared<Probe>();
    // An exact match is tried first, then a case-insensitive one; a prefix such as "Ech" matches
    // nothing.
    EXPECT_EQ(probe->GetIdOfName("Echo"), 1);
    EXPECT_EQ(probe->GetIdOfName("echo"), 1);
    EXPECT_EQ(probe->GetIdOfName("ECHO"), 1);
    EXPECT_FALSE(probe->GetIdOfName("Ech").has_value());
    // A request for "method or read" reaches a property read too.
    EXPECT_EQ(probe->Invoke(3, InvokeKind::Method | InvokeKind::Get, {}).value(),
              Variant::String("probe"));
}

TEST(DispatchTest, FunctionObjectAnswersOnlyItsDefaultMember) {
    std::vector<Variant> received;
    // The callback takes its arguments by value and moves them into received, so the test can
    // compare them in order.
    auto fn = std::make_shared<FunctionObject>([&](std::vector<Variant> args) -> InvokeResult {
        received = std::move(args);
        return Variant::String("done");
    });
    InvokeResult r =
        fn->Invoke(DISPID_VALUE, InvokeKind::Method, {Variant::Long(1), Variant::String("two")});
    EXPECT_EQ(r.value(), Variant::String("done"));
    EXPECT_EQ(received, (std::vector<Variant>{Variant::Long(1), Variant::String("two")}));
    // Only a method call on DISPID_VALUE reaches the callback; another id or a Put gives
    // member-not-found. No name resolves, because the object lists no members.
    EXPECT_EQ(fn->Invoke(1, InvokeKind::Method, {}).error().code, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(fn->Invoke(DISPID_VALUE, InvokeKind::Put, {Variant()}).error().code,
              DISP_E_MEMBERNOTFOUND);
    EXPECT_FALSE(fn->GetIdOfName("call").has_value());
    EXPECT_TRUE(fn->Members().empty());
}

}  // namespace
}  // namespace zv::script
