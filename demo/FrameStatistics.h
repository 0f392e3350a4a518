// The statistics line: what this frame's shadow work was and what a frame costs, e.g.
// "VIEW:2 METHOD:AUTO(PASS 2 FAIL 0) WALLS:442 CAPS:0 FRAME:7.9ms", and with several lights
// "VIEW:2(LIGHT 1) METHOD:AUTO PASS/FAIL/WALLS 0:2/0/442 1:1/1/390 CAPS:90 FRAME:9.8ms".
#pragma once

#include <cstddef>

extern bool statisticsVisible;  // key G; off at start
// Room for eight lights' figures at their largest.
inline constexpr std::size_t kStatisticsLineSize = 320;
extern char statisticsLine[kStatisticsLineSize];  // as last composed

// Composes statisticsLine after RenderFrame: the view (1 to 4); the counting method and how
// many casters this frame counted depth-pass and depth-fail; the walls of every caster's volume
// when the frame used them (counted, or drawn by a view), else 0: one per outline edge of a
// closed caster, the net walls of an open one's face volumes; the light-cap triangles it
// counted; and the mean frame time over the measurement that gave the frame rate ("-" before
// the first). With several lights, the light the views show (N picks it) and each light's
// depth-pass and depth-fail casters and walls of the frame's count (zeros when nothing was
// counted).
void ComposeStatisticsLine();
// While statisticsVisible and the overlay bar shows: composes the line and draws it in a
// translucent band of its own right above the bar, whose own text stays as it is.
// Called by FrameStep after the overlay. Leaves every GL state as it found it.
void DrawFrameStatistics();
