#pragma once
// A refusal as data: which field, the value as given, and why. Each front end
// words it for its users: the tool "zandor-sweep: --sweeps '0': outside 1 to
// 1000", the module "sweeps=0: outside 1 to 1000".
#include <string>
#include <string_view>

namespace zandor {

struct TError {
    std::string Field;     // a row of the option table; empty when none
    std::string Value;     // as the user gave it
    bool HasValue = false; // the message opens with the field and its value
    // May name fields as {name} or, with a value, {name=value}: each front
    // end spells them its own way (Spell).
    std::string Reason;

    explicit operator bool() const { return !Reason.empty(); }
};

inline TError FieldError(std::string_view field, std::string_view value, std::string reason)
{
    return {std::string(field), std::string(value), true, std::move(reason)};
}
// A rule between options; the reason names them.
inline TError RuleError(std::string reason) { return {{}, {}, false, std::move(reason)}; }

// How a front end writes a field's name, and a field with its value.
struct TSpelling {
    std::string (*Name)(std::string_view field);
    std::string (*WithValue)(std::string_view field, std::string_view value);
};

// The reason with every {name} and {name=value} of a known field spelled.
std::string Spell(std::string_view reason, const TSpelling& spelling);

} // namespace zandor
