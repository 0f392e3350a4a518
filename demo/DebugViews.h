// Views of the shadow machinery, drawn over the finished frame: the volumes' walls, the
// silhouette edges they are built on, and the stencil count each pixel ends with. View 1 is the
// frame itself; the others draw after it and leave every GL state as they found it.
#pragma once

enum class DebugView { Picture = 1, Volumes = 2, Silhouettes = 3, StencilCounts = 4 };
extern DebugView debugView;  // keys 1 to 4; the picture at start

// Called by RenderFrame once the frame is drawn (the stencil holding its counts) and before the
// light animation step, with the scene composed. Draws the chosen view:
// - Volumes: every caster's walls, translucent, front faces and back faces in two colours and
//   outlined, depth-tested against the scene; a caster counted depth-fail this frame shows its
//   walls to infinity and its light cap, any other the 15-unit depth-pass walls (an open
//   caster: the walls of its face volumes, with every face's cap when counted depth-fail).
// - Silhouettes: each caster's silhouette edges over everything, and the light's direction of
//   travel as an arrow from the marker sphere at the origin.
// - StencilCounts: the scene fully lit, then each count as a flat colour by stencil tests: 1
//   blue, 2 green, 3 yellow, 4 up to half the stencil range red, above (a count that wrapped
//   below 0) magenta. Nothing with shadows off, since nothing was counted.
// With shadows on and the scene hidden the frame counts nothing; Volumes and StencilCounts then
// count against the hidden scene's depths themselves, drawing no colour for it.
void DrawDebugView();

// Whether this frame counted the casters' volumes into the stencil buffer (shadows on and the
// scene drawn, or a view that counted for the hidden scene), and whether it used their
// silhouettes at all (counted, or drawn by Volumes or Silhouettes). Valid after RenderFrame.
bool VolumesCountedThisFrame();
bool SilhouettesUsedThisFrame();
