// A handmade database that uses every kind of record, for round trips.
#pragma once

#include "DboTestHelper.h"

namespace dbotest {

// Fills a fresh design: fonts, aliases, two components (one with two
// packages), the four kinds of symbol and, for a design, one view of two
// pages holding every kind of page record. Every field that the process
// counters would set is given a fixed value, so two builds are equal.
void BuildSample(TDboDesign& design, bool library);

// Changes a built sample the way writing and reading it back does: the
// write times of pages and directories, the place and size of ports, and
// the package directory of a library.
void ExpectAsRead(TDboDesign& design, int32_t clock, bool library);

}  // namespace dbotest
