// See gl.h beside this file.
#pragma once
#include <GL/gl.h>
#include_next <GL/glu.h>
