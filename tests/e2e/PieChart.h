#pragma once
// What the chart's pie shows on the screen, read from its slices' colours.
#include <gtest/gtest.h>

#include <vector>

#include "ProgramSession.h"

// The pixels of the red, green and blue slices' colours in the chart.
std::vector<int> SliceAreas(const ProgramSession& session);
// Whether the slices' areas stand in the proportion of the colour's red, green and blue.
bool ShowsPieOf(const std::vector<int>& areas, const Rgb& colour);
// Waits for the pie of that colour; on failure says what the chart showed last.
::testing::AssertionResult PieBecomes(const ProgramSession& session, const Rgb& colour);
