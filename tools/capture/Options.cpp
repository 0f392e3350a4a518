/*
 * Turns the command line into an Options value, or into a one-line reason for refusing it.
 * ParseOptions walks the arguments once, hands each value to a strict parser for its kind, and
 * stores the result straight into the caller's Options. Rules that involve several options, or one
 * that is missing, are checked after the walk, so the order of the arguments does not matter to
 * them. After a refusal the Options may be partly filled and should not be used.
 */
#include "tools/capture/Options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Keys.h"

namespace capture {

namespace {

namespace keys = platform::keys;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char holds for bytes above 127 where char is signed.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A whole decimal number within [low, high]; nothing else, not even blanks, is accepted.
bool ParseInt(const char* text, int low, int high, int& value) {
    // strtol would skip leading blanks and take a sign, so the first character must already be a
    // digit. This also refuses the empty string, "+5" and "-1".
    if (*text == '\0' || !std::isdigit(static_cast<unsigned char>(*text))) return false;
    // strtol reports overflow only through errno and never clears it, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // With "16ms" end stops at the 'm', so the text is refused. The range test also makes the cast
    // to int lossless, since low and high are ints. value is written only on success.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

// Splits at the first x of either case: "700x500" gives "700" and "500". A second x stays in the
// right half, so "700x500x2" fails in ParseInt, as does an empty half such as "x500". The height
// is parsed only if the width was good.
bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return ParseInt(text.substr(0, x).c_str(), 1, 8192, width) &&
           ParseInt(text.substr(x + 1).c_str(), 1, 8192, height);
}

// X,Y,Z,YAW,PITCH: five finite numbers, the pitch within -90 to 90.
bool ParseCamera(const std::string& text, float camera[5]) {
    // p moves through the text one number at a time: strtof leaves end just behind the number, and
    // the comma there is stepped over before the next round.
    const char* p = text.c_str();
    for (int i = 0; i < 5; ++i) {
        errno = 0;
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        // end == p means that no number was found. strtof also accepts "inf" and "nan", which
        // isfinite refuses, and skips leading blanks, which the isspace test on the number's first
        // character refuses.
        if (end == p || errno != 0 || !std::isfinite(v) ||
            std::isspace(static_cast<unsigned char>(*p))) {
            return false;
        }
        camera[i] = v;
        p = end;
        // Commas stand only between the numbers, so none is looked for after the fifth.
        if (i < 4) {
            if (*p != ',') return false;
            ++p;
        }
    }
    // Text left after the fifth number, such as a sixth value, refuses the whole camera.
    return *p == '\0' && camera[4] >= -90.0f && camera[4] <= 90.0f;
}

// Splits the list at commas and looks up each name with KeyCode, in order; a key may be repeated
// to press it in several frames. For "Up,a" the first comma is at 2, so the names are "Up" and,
// from position 3, "a". An empty name has no code, so an empty list, "a,,b" and a trailing comma
// are all refused. Clearing codes first makes a second --keys replace the earlier one.
bool ParseKeys(const std::string& text, std::vector<int>& codes, std::string& error) {
    codes.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        // Each valid code is positive or zero, so a negative result can stand for an unknown name.
        const int code = KeyCode(name);
        if (code < 0) {
            error = "--keys: unknown key name \"" + name + "\"";
            return false;
        }
        codes.push_back(code);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

}  // namespace

// Single characters are handled by their ASCII code and longer names by the table, so 'a' and 'A'
// both give 65. A single character that is no letter or digit, such as '+', gets -1 at once; that
// key is named "plus".
int KeyCode(const std::string& name) {
    if (name.size() == 1) {
        const unsigned char c =
            static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Letters' and digits' virtual-key codes are their ASCII codes.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        return -1;
    }
    struct Named {
        const char* name;
        int code;
    };
    // Names here must be written in lower case, because they are compared with the lowered input.
    static constexpr Named kNamed[] = {
        {"up", keys::Up},       {"down", keys::Down},     {"left", keys::Left},
        {"right", keys::Right}, {"pageup", keys::PageUp}, {"pagedown", keys::PageDown},
        {"space", keys::Space}, {"f1", keys::F1},         {"plus", keys::Plus},
        {"minus", keys::Minus},
    };
    const std::string lower = Lower(name);
    for (const Named& n : kNamed) {
        if (lower == n.name) return n.code;
    }
    return -1;
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    // Starts from the defaults, so nothing from an earlier use of the same Options remains.
    options = Options{};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Help ends the walk at once, before the checks below, so out may be empty then. A caller
        // has to look at help before using the rest.
        if (option == "--help" || option == "-h") {
            options.help = true;
            return true;
        }
        if (option == "--reference") {
            options.reference = true;
            continue;
        }
        // Past this list each option takes a value. Unknown names are refused before a value is
        // looked for, so a mistyped last option is reported as unknown and not as lacking its
        // value.
        if (option != "--size" && option != "--ms" && option != "--keys" && option != "--frames" &&
            option != "--out" && option != "--stencil" && option != "--camera" &&
            option != "--method" && option != "--passes" && option != "--model" &&
            option != "--light" && option != "--stencil-light") {
            error = "unknown option \"" + option + "\"";
            return false;
        }
        if (i + 1 >= argc) {
            error = option + ": a value is missing";
            return false;
        }
        // Advancing i here keeps the loop from reading the value as an option. A value may begin
        // with a dash, as in --camera -1,2,10,0,0.
        const std::string value = argv[++i];
        if (option == "--size") {
            if (!ParseSize(value, options.width, options.height)) {
                error = "--size: \"" + value + "\" is not WIDTHxHEIGHT with sides 1 to 8192";
                return false;
            }
        } else if (option == "--ms") {
            if (!ParseInt(value.c_str(), 0, 60000, options.frameMs)) {
                error = "--ms: \"" + value + "\" is not a whole number of 0 to 60000";
                return false;
            }
        } else if (option == "--frames") {
            if (!ParseInt(value.c_str(), 1, 1000000, options.frames)) {
                error = "--frames: \"" + value + "\" is not a whole number of 1 to 1000000";
                return false;
            }
        } else if (option == "--keys") {
            if (!ParseKeys(value, options.keys, error)) return false;
        } else if (option == "--camera") {
            if (!ParseCamera(value, options.camera)) {
                error = "--camera: \"" + value +
                        "\" is not X,Y,Z,YAW,PITCH (numbers, the pitch from -90 to 90)";
                return false;
            }
            options.placeCamera = true;
        } else if (option == "--method") {
            if (value != "auto" && value != "pass" && value != "fail") {
                error = "--method: \"" + value + "\" is not auto, pass or fail";
                return false;
            }
            // The three words differ in their first letter, so that letter is enough to store:
            // 'a', 'p' or 'f'.
            options.method = value[0];
        } else if (option == "--passes") {
            if (value != "auto" && value != "1" && value != "2") {
                error = "--passes: \"" + value + "\" is not auto, 1 or 2";
                return false;
            }
            // The value is known to be one digit here: '2' - '0' is 2.
            options.passes = value == "auto" ? 0 : value[0] - '0';
        } else if (option == "--light") {
            LightSetting setting;
            std::string reason;
            if (!ParseLightSetting(value, setting, reason)) {
                error = "--light: " + reason;
                return false;
            }
            // Unlike the other options, each --light adds to what came before; their number is
            // checked after the walk.
            options.lights.push_back(setting);
        } else if (option == "--stencil-light") {
            if (!ParseInt(value.c_str(), 0, kMaxSceneLights - 1, options.stencilLight)) {
                error = "--stencil-light: \"" + value + "\" is not a whole number of 0 to " +
                        std::to_string(kMaxSceneLights - 1);
                return false;
            }
        } else if (option == "--out") {
            options.out = value;
        } else if (option == "--model") {
            if (value.empty()) {
                error = "--model: the file name is empty";
                return false;
            }
            options.model = value;
        } else {
            // Only --stencil can reach this branch. A new option needs its own branch as well as a
            // place in the list above, or its value would end up here.
            options.stencil = value;
        }
    }
    // Catches both a missing --out and one given an empty name.
    if (options.out.empty()) {
        error = "--out is required";
        return false;
    }
    if (options.lights.size() > static_cast<std::size_t>(kMaxSceneLights)) {
        error = "--light: at most " + std::to_string(kMaxSceneLights) + " lights";
        return false;
    }
    // Each key takes one frame, so four keys with the default of 3 frames are refused. This waits
    // until the walk is over because --frames may follow --keys.
    if (options.keys.size() > static_cast<std::size_t>(options.frames)) {
        error = "--keys: " + std::to_string(options.keys.size()) +
                " keys need at least as many --frames, not " + std::to_string(options.frames);
        return false;
    }
    return true;
}

// The defaults quoted in the text (700x500, 3 frames, 16 ms) are typed by hand, so they must be
// changed together with the members of Options. The same holds for the key names and KeyCode's
// table.
const char* Usage() {
    return "usage: shadow-capture --out FILE.png [--stencil FILE.pgm] [--size WxH] [--ms N]\n"
           "                      [--frames N] [--keys K1,K2,...] [--camera X,Y,Z,YAW,PITCH]\n"
           "                      [--method auto|pass|fail] [--passes auto|1|2] [--reference]\n"
           "                      [--model FILE] [--light KIND:...]... [--stencil-light N]\n"
           "Runs the demonstration's start-up (no settings dialog) in a WxH window (700x500),\n"
           "steps N frames (3) of N ms each (16), pressing one key per frame from the start,\n"
           "and writes the last frame as PNG (and its stencil buffer as PGM). Keys: letters,\n"
           "digits, Up, Down, Left, Right, PageUp, PageDown, Space, F1, Plus, Minus. Reads\n"
           "data/ below the working directory. Without a display it renders offscreen.\n"
           "  --camera   the free camera's eye at X,Y,Z looking along (sin YAW cos PITCH,\n"
           "             -sin PITCH, -cos YAW cos PITCH), degrees: YAW turns right from -z,\n"
           "             PITCH tilts down (-90 to 90); 0,2,10,0,0 is the start view\n"
           "  --method   how shadow volumes are counted: auto (depth-fail only where the near\n"
           "             plane may cut a volume; the default), pass (depth-pass only, right\n"
           "             only with the eye outside every volume) or fail (depth-fail only)\n"
           "  --passes   stencil passes: auto (depth-fail volumes in one, the rest in two; the\n"
           "             default), 2 (saturating) or 1 (two-sided, wrapping)\n"
           "  --reference  every frame by the literal steps (the scene dimmed, the volumes,\n"
           "             the scene lit where the count is 0, every face drawn, the cursor read\n"
           "             and put back) instead of the faster way to the same picture\n"
           "  --model    the model in FILE in the fighter's place (OBJ, glTF, PLY, STL, ...,\n"
           "             .ase or .sos), scaled into the fighter's box; one that cannot be read\n"
           "             is reported, the frame shows the fighter and the exit code is 1\n"
           "  --light    in place of the composed light, repeatable, in order (at most 8):\n"
           "             directional:X,Y,Z (towards the light), point:X,Y,Z[,RANGE] or\n"
           "             spot:X,Y,Z,DX,DY,DZ,CUTOFF (the direction it points, degrees); they\n"
           "             share the composed light's colours evenly\n"
           "  --stencil-light  whose stencil counts --stencil writes: light N (0, the first,\n"
           "             by default); the colour picture is the same whichever\n";
}

}  // namespace capture
