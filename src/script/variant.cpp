/*
 * Implements the scripting Variant: typed factories store each value in one of five payload kinds,
 * accessors fall back to a default when the kind does not match, and ChangeType converts between
 * types by first reading the source as a Number (an exact sign-and-magnitude whole or a real),
 * then fitting that number to the target's range. The To* helpers wrap ChangeType for the common
 * targets, and Describe formats values for diagnostics.
 */
#include "script/variant.h"
#include "base/strings.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

namespace zv::script {

namespace {

// A numeric reading of a value: either an exact whole number (sign + magnitude) or a real.
struct Number {
    // When real is set only r is meaningful; otherwise negative and magnitude are, and a 64-bit
    // magnitude holds both the full unsigned range and INT64_MIN.
    bool real = false;
    double r = 0;
    bool negative = false;
    uint64_t magnitude = 0;
};

Number WholeNumber(int64_t v) {
    Number n;
    n.negative = v < 0;
    // Negating in unsigned arithmetic avoids signed overflow: INT64_MIN gives magnitude 2^63, and
    // -5 gives 5 with negative set.
    n.magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return n;
}

Number RealNumber(double v) {
    Number n;
    n.real = true;
    n.r = v;
    return n;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Parses a number text: blanks around it, an optional sign, digits with an optional decimal
// point and exponent. Whole numbers stay exact.
std::optional<Number> ParseNumber(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.empty()) {
        return std::nullopt;
    }
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The sign is already removed, so a second sign fails here, as do words such as inf or nan
    // that the real parse would otherwise accept.
    if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) {
        return std::nullopt;
    }
    uint64_t whole = 0;
    // An all-digit text that fits 64 bits stays exact ("-0" becomes plain 0); anything else, such
    // as "1.5", ".5", "1e3" or twenty digits, falls through to the real parse.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
    if (ec == std::errc() && end == s.data() + s.size()) {
        Number n;
        n.negative = negative && whole != 0;
        n.magnitude = whole;
        return n;
    }
    double real = 0;
    auto [rend, rec] = std::from_chars(s.data(), s.data() + s.size(), real);
    // Trailing characters reject the text: "12abc" gives nothing.
    if (rend != s.data() + s.size()) {
        return std::nullopt;
    }
    // A result_out_of_range reading is taken as infinity, and the sign is applied afterwards.
    if (rec == std::errc::result_out_of_range) {
        real = std::numeric_limits<double>::infinity();
    } else if (rec != std::errc()) {
        return std::nullopt;
    }
    return RealNumber(negative ? -real : real);
}

double ToReal(const Number& n) {
    if (n.real) {
        return n.r;
    }
    double m = static_cast<double>(n.magnitude);
    return n.negative ? -m : m;
}

// Rounds a real to a whole number, half to even, as the automation conversions do.
std::optional<Number> RoundToWhole(double r) {
    if (!std::isfinite(r)) {
        return std::nullopt;
    }
    // Half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, fraction
    // 0.5 and an odd floor, so it gives -2.
    double floor = std::floor(r);
    double fraction = r - floor;
    double rounded = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) {
        rounded = floor + 1;
    }
    // Magnitudes of 2^64 or more do not fit the uint64_t and count as overflow.
    if (std::fabs(rounded) >= 18446744073709551616.0) {
        return std::nullopt;
    }
    Number n;
    n.negative = rounded < 0;
    n.magnitude = static_cast<uint64_t>(std::fabs(rounded));
    // A negative real that rounds to zero, such as -0.3, yields an unsigned zero.
    if (n.magnitude == 0) {
        n.negative = false;
    }
    return n;
}

// The whole number in [lo, hi], or an overflow.
HResult FitSigned(const Number& in, int64_t lo, int64_t hi, int64_t& out) {
    Number n = in;
    if (n.real) {
        auto w = RoundToWhole(n.r);
        if (!w) {
            return DISP_E_OVERFLOW;
        }
        n = *w;
    }
    if (n.negative) {
        // The negative limit is -lo taken as unsigned: 128 for INT8_MIN, so -128 fits and -129
        // overflows; for INT64_MIN it is 2^63.
        uint64_t limit = uint64_t{0} - static_cast<uint64_t>(lo);
        if (n.magnitude > limit) {
            return DISP_E_OVERFLOW;
        }
        // Unsigned negation wraps to the two's-complement value, which stays defined for a
        // magnitude of 2^63.
        out = static_cast<int64_t>(uint64_t{0} - n.magnitude);
    } else {
        if (n.magnitude > static_cast<uint64_t>(hi)) {
            return DISP_E_OVERFLOW;
        }
        out = static_cast<int64_t>(n.magnitude);
    }
    return S_OK;
}

HResult FitUnsigned(const Number& in, uint64_t hi, uint64_t& out) {
    Number n = in;
    if (n.real) {
        auto w = RoundToWhole(n.r);
        if (!w) {
            return DISP_E_OVERFLOW;
        }
        n = *w;
    }
    // Zero is never negative here, so only values below zero are rejected; a real is rounded
    // first, so 255.4 fits UINT8_MAX and 255.6 does not.
    if (n.negative || n.magnitude > hi) {
        return DISP_E_OVERFLOW;
    }
    out = n.magnitude;
    return S_OK;
}

// VT_BOOL and VT_ERROR also keep an int64_t payload but are left out, so neither ChangeType's
// integer path nor IsNumber treats them as integers.
bool IsIntegerType(VarType t) {
    switch (t) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_INT:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UI8:
        case VT_UINT:
            return true;
        default:
            return false;
    }
}

std::string FormatReal(double r, bool single) {
    if (std::isnan(r)) {
        return "NaN";
    }
    if (std::isinf(r)) {
        return r < 0 ? "-Infinity" : "Infinity";
    }
    char buf[64];
    // Seven significant digits for single precision, fifteen for double; %G switches to exponent
    // form for large or small values, e.g. 1e20 prints as 1E+20.
    std::snprintf(buf, sizeof buf, single ? "%.7G" : "%.15G", r);
    return buf;
}

std::string FormatWhole(bool negative, uint64_t magnitude) {
    std::string s = std::to_string(magnitude);
    // A zero magnitude prints without a sign even when negative is set.
    return negative && magnitude != 0 ? "-" + s : s;
}

const char* TypeName(VarType t) {
    switch (t) {
        case VT_EMPTY:
            return "VT_EMPTY";
        case VT_NULL:
            return "VT_NULL";
        case VT_I2:
            return "VT_I2";
        case VT_I4:
            return "VT_I4";
        case VT_R4:
            return "VT_R4";
        case VT_R8:
            return "VT_R8";
        case VT_CY:
            return "VT_CY";
        case VT_DATE:
            return "VT_DATE";
        case VT_BSTR:
            return "VT_BSTR";
        case VT_DISPATCH:
            return "VT_DISPATCH";
        case VT_ERROR:
            return "VT_ERROR";
        case VT_BOOL:
            return "VT_BOOL";
        case VT_VARIANT:
            return "VT_VARIANT";
        case VT_UNKNOWN:
            return "VT_UNKNOWN";
        case VT_DECIMAL:
            return "VT_DECIMAL";
        case VT_I1:
            return "VT_I1";
        case VT_UI1:
            return "VT_UI1";
        case VT_UI2:
            return "VT_UI2";
        case VT_UI4:
            return "VT_UI4";
        case VT_I8:
            return "VT_I8";
        case VT_UI8:
            return "VT_UI8";
        case VT_INT:
            return "VT_INT";
        case VT_UINT:
            return "VT_UINT";
    }
    // A type code outside the enumerators falls through to VT_?.
    return "VT_?";
}

}  // namespace

Variant Variant::Null() {
    return Variant(VT_NULL, std::monostate{});
}
Variant Variant::Short(int16_t value) {
    return Variant(VT_I2, int64_t{value});
}
Variant Variant::Long(int32_t value) {
    return Variant(VT_I4, int64_t{value});
}
Variant Variant::Int(int32_t value) {
    return Variant(VT_INT, int64_t{value});
}
Variant Variant::Byte(uint8_t value) {
    return Variant(VT_UI1, int64_t{value});
}
Variant Variant::ULong(uint32_t value) {
    return Variant(VT_UI4, int64_t{value});
}
Variant Variant::Float(float value) {
    return Variant(VT_R4, double{value});
}
Variant Variant::Double(double value) {
    return Variant(VT_R8, value);
}
Variant Variant::Boolean(bool value) {
    // Stored as -1 or 0 in the integer slot, so IntegerValue of a true boolean is -1.
    return Variant(VT_BOOL, int64_t{value ? VARIANT_TRUE : VARIANT_FALSE});
}
Variant Variant::String(std::string value) {
    return Variant(VT_BSTR, std::move(value));
}
Variant Variant::Object(DispatchPtr value) {
    return Variant(VT_DISPATCH, std::move(value));
}
Variant Variant::Error(HResult code) {
    // The status code shares the integer slot; ErrorCode casts it back.
    return Variant(VT_ERROR, int64_t{code});
}
Variant Variant::Missing() {
    return Error(DISP_E_PARAMNOTFOUND);
}
Variant Variant::Decimal(int64_t value) {
    Number n = WholeNumber(value);
    // Built through WholeNumber so INT64_MIN keeps its exact magnitude.
    return Variant(VT_DECIMAL, Decimal64{n.negative, n.magnitude});
}
Variant Variant::DecimalUnsigned(uint64_t value) {
    return Variant(VT_DECIMAL, Decimal64{false, value});
}

int64_t Variant::IntegerValue() const {
    const int64_t* v = std::get_if<int64_t>(&payload_);
    return v ? *v : 0;
}

double Variant::RealValue() const {
    const double* v = std::get_if<double>(&payload_);
    return v ? *v : 0.0;
}

const std::string& Variant::TextValue() const {
    // A function-local static keeps the returned reference valid for any value that is not text.
    static const std::string kEmpty;
    const std::string* v = std::get_if<std::string>(&payload_);
    return v ? *v : kEmpty;
}

const DispatchPtr& Variant::ObjectValue() const {
    static const DispatchPtr kNone;
    const DispatchPtr* v = std::get_if<DispatchPtr>(&payload_);
    return v ? *v : kNone;
}

Decimal64 Variant::DecimalValue() const {
    const Decimal64* v = std::get_if<Decimal64>(&payload_);
    return v ? *v : Decimal64{};
}

HResult Variant::ErrorCode() const {
    return type_ == VT_ERROR ? static_cast<HResult>(IntegerValue()) : S_OK;
}

HResult Variant::ChangeType(VarType to, Variant& out) const {
    // Identity and VT_EMPTY targets always succeed; VT_NULL and VT_DISPATCH are reached only from
    // VT_EMPTY, the latter giving a null object.
    if (to == type_) {
        out = *this;
        return S_OK;
    }
    if (to == VT_EMPTY) {
        out = Variant();
        return S_OK;
    }
    if (to == VT_NULL) {
        if (type_ != VT_EMPTY) {
            return DISP_E_TYPEMISMATCH;
        }
        out = Null();
        return S_OK;
    }
    if (to == VT_DISPATCH) {
        if (type_ != VT_EMPTY) {
            return DISP_E_TYPEMISMATCH;
        }
        out = Object(nullptr);
        return S_OK;
    }
    // Objects, errors and nulls convert to nothing else (an object's default value is not
    // read: that could run page script in the middle of a conversion).
    if (type_ == VT_NULL || type_ == VT_DISPATCH || type_ == VT_ERROR || to == VT_ERROR) {
        return DISP_E_TYPEMISMATCH;
    }

    // Read the source as a number (or keep its text when the target is text).
    Number n;
    switch (type_) {
        // VT_EMPTY leaves n at zero, so it converts to 0, false, 0.0 or, through the text branch
        // below, the empty text.
        case VT_EMPTY:
            break;
        case VT_BOOL:
            // True reads as -1, so true to VT_I4 gives -1 and true to VT_UI1 overflows.
            n = WholeNumber(IntegerValue() != 0 ? -1 : 0);
            break;
        case VT_R4:
        case VT_R8:
            n = RealNumber(RealValue());
            break;
        case VT_DECIMAL: {
            Decimal64 d = DecimalValue();
            n.negative = d.negative && d.magnitude != 0;
            n.magnitude = d.magnitude;
            break;
        }
        case VT_BSTR: {
            // Only a boolean target accepts the words, case-insensitively and trimmed; otherwise
            // the text must parse as a number, so "2" converts to true and "yes" is a type
            // mismatch.
            if (to == VT_BOOL) {
                std::string_view t = Trim(TextValue());
                if (base::EqualsIgnoreCase(t, "true") || base::EqualsIgnoreCase(t, "#TRUE#")) {
                    out = Boolean(true);
                    return S_OK;
                }
                if (base::EqualsIgnoreCase(t, "false") || base::EqualsIgnoreCase(t, "#FALSE#")) {
                    out = Boolean(false);
                    return S_OK;
                }
            }
            auto parsed = ParseNumber(TextValue());
            if (!parsed) {
                return DISP_E_TYPEMISMATCH;
            }
            n = *parsed;
            break;
        }
        default:
            // VT_CY, VT_DATE, VT_UNKNOWN, VT_VARIANT and unlisted codes stop here.
            if (!IsIntegerType(type_)) {
                return DISP_E_TYPEMISMATCH;
            }
            n = WholeNumber(IntegerValue());
            break;
    }

    if (to == VT_BSTR) {
        if (type_ == VT_EMPTY) {
            out = String("");
        } else if (n.real) {
            // Reals keep their source precision: a VT_R4 source formats with seven digits.
            out = String(FormatReal(n.r, type_ == VT_R4));
        } else {
            out = String(FormatWhole(n.negative, n.magnitude));
        }
        return S_OK;
    }
    if (to == VT_BOOL) {
        // Any nonzero number, including NaN, is true.
        out = Boolean(n.real ? n.r != 0.0 : n.magnitude != 0);
        return S_OK;
    }
    if (to == VT_R8) {
        out = Double(ToReal(n));
        return S_OK;
    }
    if (to == VT_R4) {
        double r = ToReal(n);
        // Finite values beyond float's range overflow; infinities and NaN pass through unchanged.
        if (std::isfinite(r) && std::fabs(r) > std::numeric_limits<float>::max()) {
            return DISP_E_OVERFLOW;
        }
        out = Float(static_cast<float>(r));
        return S_OK;
    }
    // Reals round half to even here too; 2.5 becomes a decimal 2.
    if (to == VT_DECIMAL) {
        Number w = n;
        if (n.real) {
            auto rounded = RoundToWhole(n.r);
            if (!rounded) {
                return DISP_E_OVERFLOW;
            }
            w = *rounded;
        }
        out = Variant(VT_DECIMAL, Decimal64{w.negative && w.magnitude != 0, w.magnitude});
        return S_OK;
    }

    int64_t s = 0;
    uint64_t u = 0;
    HResult hr = S_OK;
    // Each target's range is checked on the exact number: the text "  300 " parses to 300 and
    // fails VT_UI1 with DISP_E_OVERFLOW, while the real 2.5 to VT_I4 gives 2.
    switch (to) {
        case VT_I1:
            hr = FitSigned(n, INT8_MIN, INT8_MAX, s);
            break;
        case VT_I2:
            hr = FitSigned(n, INT16_MIN, INT16_MAX, s);
            break;
        case VT_I4:
        case VT_INT:
            hr = FitSigned(n, INT32_MIN, INT32_MAX, s);
            break;
        case VT_I8:
            hr = FitSigned(n, INT64_MIN, INT64_MAX, s);
            break;
        case VT_UI1:
            hr = FitUnsigned(n, UINT8_MAX, u);
            s = static_cast<int64_t>(u);
            break;
        case VT_UI2:
            hr = FitUnsigned(n, UINT16_MAX, u);
            s = static_cast<int64_t>(u);
            break;
        case VT_UI4:
        case VT_UINT:
            hr = FitUnsigned(n, UINT32_MAX, u);
            s = static_cast<int64_t>(u);
            break;
        case VT_UI8:
            // Kept in the signed slot; values above INT64_MAX are out of reach of scripts.
            hr = FitUnsigned(n, INT64_MAX, u);
            s = static_cast<int64_t>(u);
            break;
        default:
            return DISP_E_TYPEMISMATCH;
    }
    if (hr != S_OK) {
        return hr;
    }
    out = Variant(to, s);
    return S_OK;
}

// Each To* helper discards the failure code and reports only success or nothing.
std::optional<int32_t> Variant::ToLong() const {
    Variant v;
    if (ChangeType(VT_I4, v) != S_OK) {
        return std::nullopt;
    }
    return static_cast<int32_t>(v.IntegerValue());
}

std::optional<double> Variant::ToDouble() const {
    Variant v;
    if (ChangeType(VT_R8, v) != S_OK) {
        return std::nullopt;
    }
    return v.RealValue();
}

std::optional<bool> Variant::ToBool() const {
    Variant v;
    if (ChangeType(VT_BOOL, v) != S_OK) {
        return std::nullopt;
    }
    return v.IntegerValue() != 0;
}

std::optional<std::string> Variant::ToText() const {
    Variant v;
    if (ChangeType(VT_BSTR, v) != S_OK) {
        return std::nullopt;
    }
    return v.TextValue();
}

bool Variant::operator==(const Variant& other) const {
    // Payloads compare with the std::variant rules: objects by pointer, and a NaN real never
    // equals anything, itself included.
    return type_ == other.type_ && payload_ == other.payload_;
}

std::string Variant::Describe() const {
    std::string s = TypeName(type_);
    switch (type_) {
        case VT_EMPTY:
        case VT_NULL:
            break;
        case VT_BSTR:
            s += " \"" + TextValue() + "\"";
            break;
        case VT_R4:
        case VT_R8:
            // Reals are formatted with fifteen digits whatever their type.
            s += " " + FormatReal(RealValue(), false);
            break;
        case VT_DISPATCH:
            s += ObjectValue() ? " object" : " null";
            break;
        case VT_DECIMAL: {
            Decimal64 d = DecimalValue();
            s += " " + FormatWhole(d.negative, d.magnitude);
            break;
        }
        case VT_ERROR: {
            char buf[16];
            // The status code prints as eight uppercase hex digits of its unsigned bits.
            std::snprintf(buf, sizeof buf, " 0x%08" PRIX32, static_cast<uint32_t>(ErrorCode()));
            s += buf;
            break;
        }
        default:
            // Integer types, VT_BOOL (-1 or 0) and codes without a case print their raw integer
            // payload, 0 when it holds none.
            s += " " + std::to_string(IntegerValue());
            break;
    }
    return s;
}

void PrintTo(const Variant& value, std::ostream* os) {
    *os << value.Describe();
}

bool Variant::IsNumber() const {
    // Text and booleans are not numbers here even when ChangeType could convert them.
    return IsIntegerType(type_) || type_ == VT_R4 || type_ == VT_R8 || type_ == VT_DECIMAL;
}

}  // namespace zv::script
