// The instruction sets the literal search runs on, so that a test can hold each one the machine
// has to a plain search, not only the one FindLiteral picks, and a benchmark can time each.
// Nothing but regex/, its tests and the benchmarks includes this header.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "regex/regex_literal.h"

namespace quivella::regex {

// The ways FindLiteral can scan, narrowest first.
enum class ScanPath { kScalar, kSse2, kAvx2 };

// Tells whether this build and this processor can run path.
bool CanScanOn(ScanPath path);

// Returns the widest path CanScanOn accepts: the one FindLiteral scans on.
ScanPath BestScanPath();

// Returns what FindLiteral returns, found on path; on the widest path the processor has when it
// lacks path.
std::size_t FindLiteralOn(ScanPath path, std::u16string_view units, const Literal& literal,
                          std::size_t from);

// Returns what LiteralFinder(units, literal).FindMany(from, places) returns, found on path; on
// the widest path the processor has when it lacks path.
LiteralFinder::Batch FindManyOn(ScanPath path, std::u16string_view units, const Literal& literal,
                                std::size_t from, std::span<std::size_t> places);

}  // namespace quivella::regex
