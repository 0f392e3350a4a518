// Font files the Linux way: fontconfig's match for a family name.
#include <fontconfig/fontconfig.h>

#include <cassert>
#include <cstdio>
#include <string>

#include "platform/DialogWindow.h"
#include "platform/SystemFont.h"

namespace platform {

// Asks fontconfig for its best sans-serif match. On failure path and faceIndex keep their old
// values.
bool FindSystemFont(std::string& path, int& faceIndex) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        std::fprintf(stderr, "system font: fontconfig cannot load its configuration\n");
        return false;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    bool found = false;
    if (pattern) {
        // Fontconfig expects both substitutions before a match: the first applies the configured
        // aliases and rules, the second fills in what the pattern leaves open.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            int index = 0;
            // A match without an index means the first face of the file.
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            // The string belongs to the match, so it is copied before the match is destroyed
            // below.
            path = reinterpret_cast<const char*>(file);
            faceIndex = index;
            found = true;
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    if (!found) std::fprintf(stderr, "system font: fontconfig knows no font for \"sans-serif\"\n");
    return found;
}

// Fontconfig returns the nearest font, not just an exact one, so an unknown family normally
// succeeds with another face; matchedFamily tells the caller which. The outputs are untouched on
// failure.
bool FindFontFile(const char* family, std::string& path, int& faceIndex,
                  std::string& matchedFamily) {
    assert(family != nullptr);
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        std::fprintf(stderr, "font \"%s\": fontconfig cannot be set up\n", family);
        return false;
    }
    bool found = false;
    // Built by hand: the name syntax would read the hyphen in "Orbit-B BT" as a size.
    FcPattern* pattern = FcPatternCreate();
    if (pattern != nullptr) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        // Adds the configured alternatives after the requested family, which keeps its preference
        // if it is installed.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            file != nullptr) {
            path = reinterpret_cast<const char*>(file);
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            faceIndex = index;
            FcChar8* name = nullptr;
            // The family name is optional: without one the result still counts as found, with
            // matchedFamily empty.
            matchedFamily = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
                                ? reinterpret_cast<const char*>(name)
                                : "";
            found = true;
        }
        // The pattern, the match and the configuration are released on success and on failure
        // alike; file and name are not valid after this.
        if (match != nullptr) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    if (!found) std::fprintf(stderr, "font \"%s\": fontconfig knows no font file\n", family);
    return found;
}

}  // namespace platform
