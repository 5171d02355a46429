// The units where the dialect's case folding and PCRE2's caseless matching disagree.
//
// The dialect folds a unit to its upper case, except that a unit whose upper case is several
// characters (ß, ﬅ, the Greek letters with iota subscript or with dialytika and tonos) or is
// ASCII while the unit is not (U+017F long s) folds only with itself. PCRE2 folds by Unicode's
// simple case folding, which also joins U+212A Kelvin with k, U+2126 Ohm with ω, U+212B
// Angstrom with å, U+03F4 with θ and U+1E9E with ß; newer releases (10.46) also join the
// pairs of letters whose full case foldings are the same several characters (U+0390 with
// U+1FD3, U+03B0 with U+1FE3, U+FB05 with U+FB06). The dialect's upper cases are Unicode
// 16.0's, and releases with older Unicode data (10.42 has 14.0) do not know its new pairs.
// Everywhere else the two agree, so the emitter lets PCRE2 fold every unit outside this small
// set and spells the members of each divergent unit's case class out; a unit of the set where
// the linked release happens to agree costs only that. The set is closed: a divergent unit's
// case class holds only divergent units under either folding, for every PCRE2 release from
// 10.42 to 10.46.
#pragma once

#include <span>

namespace quivella::regex {

// Whether unit may fold differently in the dialect than under PCRE2's caseless matching.
bool FoldsDifferently(char16_t unit);

// The units that unit matches under the dialect's IgnoreCase (unit itself included) when
// FoldsDifferently is true for it; empty otherwise.
std::span<const char16_t> DialectCaseClass(char16_t unit);

// Every unit where FoldsDifferently is true, in ascending order.
std::span<const char16_t> DivergentUnits();

}  // namespace quivella::regex
