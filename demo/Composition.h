// The demonstration's world: a grass-textured ground, a yellow box and a red fighter under one
// directional light, seen through a free camera or a camera looking straight down. Every object
// has static lifetime and is built without any GL call; ComposeScene fills and places them.
#pragma once

#include <string>

#include "mesh/Mesh.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/SceneObject.h"
#include "scene/Texture.h"

extern Texture grassTexture;  // the ground's texture, loaded by InitGL before composing
extern Texture introTexture;  // the splash picture

extern Mesh groundMesh;   // receives shadows
extern Mesh boxMesh;      // casts a shadow
extern Mesh fighterMesh;  // casts a shadow
extern Light sceneLight;
extern Camera freeCamera;  // active at start; the mouse always turns this one
extern Camera topCamera;   // looks straight down at the ground
extern Scene scene;        // ground, box, fighter (drawn in the reverse order), the light
extern Camera* activeCamera;  // the camera frames are drawn through; always scene.camera

// The model shown in the fighter's place (shadow-volumes --model FILE); empty: the fighter.
extern std::string modelPath;
// Why ComposeScene could not show the model ("FILE: reason", one line); empty when it did or
// none was asked for.
extern std::string modelError;

// Loads "data/ground.sos" and "data/fighter.sos", bakes their placement into the vertices,
// builds the box, sets up the light and both cameras and fills the scene. A mesh file that
// cannot be read leaves that mesh empty (the reason goes to stderr): it is placed and added all
// the same, draws nothing and casts no shadow. With modelPath set, the model takes the fighter's
// place (LoadModel); one that cannot be read leaves its reason in modelError and on stderr, and
// the fighter comes as without it. Always true. Needs a current context with GL_MODELVIEW as the
// matrix mode, since placement is formed on the modelview stack.
bool ComposeScene();

// The box the placed fighter fills, centred on (0, 1.7, 0).
inline constexpr float kFighterBox[3] = {4.0f, 1.0745679f, 2.6266667f};

// Reads the model at path into mesh in the fighter's place: any format import::ReadModel reads,
// ".ase" (the first geometric object, our reader) or ".sos" (the extension's case ignored); the
// welded topology; open when that is not closed and consistently wound; the file's colour, else
// the fighter's red. Then Scale(s), TranslateGlobal((0, 1.7, 0) - s c) and BakeTransform, with c
// the centre of the model's bounds and s the largest scale that fits them into kFighterBox (an
// axis along which the model is flat sets no bound), which places the fighter's own file
// exactly where the composition does. False when the file cannot be read or holds no triangle:
// "path: reason" in *error (may be null) and mesh as it was. Needs the context ComposeScene needs.
bool LoadModel(const char* path, Mesh& mesh, std::string* error);

// Puts freeCamera's eye at (x, y, z) looking along (sin(yaw) cos(pitch), -sin(pitch),
// -cos(yaw) cos(pitch)): yaw turns from -z towards +x, pitch tilts down (degrees), no roll. The
// pitch is the camera's own, so the controls level and limit it as ever; one outside -90 to 90
// is not taken. (0, 2, 10, 0, 0) is the composed start view. Needs the context ComposeScene
// needs.
void PlaceFreeCamera(float x, float y, float z, float yaw, float pitch);

// For measuring many casters: `count` copies of the fighter in a row along +x, 5 units apart,
// each a mesh of the scene and a caster after the fighter and the box. The copies live until
// the program ends. Needs the composed scene.
void AddFighterRow(int count);
