// The demonstration's pictures come from BMP files through the platform's loader.
#include "platform/Bmp.h"
#include "scene/Texture.h"

bool Texture::Load(const char* fileName, bool mipmaps, int components) {
    platform::BmpImage* image = platform::LoadBmp(fileName);
    if (image == nullptr) return false;  // the loader has told the user why
    Create(image->pixels, image->width, image->height, mipmaps, components);
    platform::FreeBmp(image);
    return true;
}
