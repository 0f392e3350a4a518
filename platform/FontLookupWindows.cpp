// Font files the Windows way: the font list in the registry (display name to file, relative to the
// fonts folder or absolute), its substitutes for names such as "MS Shell Dlg", and a font shipped
// beside the programs (fonts\DejaVuSans.ttf) for a system that lists none of the faces we ask for.
#include <windows.h>
// windows.h names one of its functions like the layer's own.
#undef CreateWindow

#include <cassert>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/DialogWindow.h"
#include "platform/SystemFont.h"

namespace platform {
namespace {

constexpr wchar_t kFontList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr wchar_t kSubstitutes[] =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
// Sans-serif faces, in the order the system font is looked for: the dialog font's names, which
// the substitutes map to a face of this system, the faces Windows installs, and last the face
// we ship, which may be installed too (Wine lists the host's fonts).
constexpr const wchar_t* kSystemFaces[] = {L"MS Shell Dlg 2", L"MS Shell Dlg",         L"Segoe UI",
                                           L"Tahoma",         L"Microsoft Sans Serif", L"Arial",
                                           L"DejaVu Sans"};
constexpr char kShippedFamily[] = "DejaVu Sans";

std::wstring Widen(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), n);
    wide.resize(static_cast<std::size_t>(n - 1));
    return wide;
}

// In the ANSI code page, as fopen (and so FreeType) takes file names.
std::string Narrow(const std::wstring& wide, UINT codePage = CP_ACP) {
    const int n = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.c_str(), -1, text.data(), n, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(n - 1));
    return text;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring FontsFolder() {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(windows, n) + L"\\Fonts\\" : std::wstring();
}

// The folder of this process' executable, with its trailing backslash.
std::wstring ProgramFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            std::wstring folder(path.data(), n);
            return folder.substr(0, folder.find_last_of(L"\\/") + 1);
        }
        path.resize(path.size() * 2);
    }
}

// Every value of a key under HKEY_LOCAL_MACHINE as name and text.
std::vector<std::pair<std::wstring, std::wstring>> Values(const wchar_t* keyName) {
    std::vector<std::pair<std::wstring, std::wstring>> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return values;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512;
        wchar_t data[1024];
        DWORD dataBytes = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, i, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        data[dataBytes / sizeof(wchar_t)] = L'\0';
        values.emplace_back(std::wstring(name, nameLength), std::wstring(data));
    }
    RegCloseKey(key);
    return values;
}

// The file the font list names for face, as in "Tahoma (TrueType)"; empty when none exists.
std::wstring ListedFile(const std::wstring& face) {
    for (const auto& [name, file] : Values(kFontList)) {
        const std::size_t paren = name.rfind(L" (");
        if (!SameName(paren == std::wstring::npos ? name : name.substr(0, paren), face)) continue;
        const bool absolute = file.size() > 2 && (file[1] == L':' || file[0] == L'\\');
        const std::wstring path = absolute ? file : FontsFolder() + file;
        if (IsFile(path)) return path;
    }
    return {};
}

std::wstring Substitute(const std::wstring& face) {
    for (const auto& [name, other] : Values(kSubstitutes)) {
        if (SameName(name, face)) return other;
    }
    return {};
}

// The file of face, or of the face the system substitutes for it; empty for neither.
std::wstring FaceFile(const std::wstring& face, std::wstring& found) {
    for (const std::wstring& candidate : {face, Substitute(face)}) {
        if (candidate.empty()) continue;
        const std::wstring file = ListedFile(candidate);
        if (!file.empty()) {
            found = candidate;
            return file;
        }
    }
    return {};
}

bool SystemFontFile(std::string& path, std::string& family) {
    for (const wchar_t* face : kSystemFaces) {
        std::wstring found;
        const std::wstring file = FaceFile(face, found);
        if (!file.empty()) {
            path = Narrow(file);
            family = Narrow(found, CP_UTF8);
            return true;
        }
    }
    const std::wstring shipped = ProgramFolder() + L"fonts\\DejaVuSans.ttf";
    if (!IsFile(shipped)) return false;
    path = Narrow(shipped);
    family = kShippedFamily;
    return true;
}

}  // namespace

bool FindSystemFont(std::string& path, int& faceIndex) {
    std::string family;
    if (!SystemFontFile(path, family)) {
        std::fprintf(stderr,
                     "system font: no sans-serif face in the font list and no "
                     "fonts\\DejaVuSans.ttf beside the program\n");
        return false;
    }
    faceIndex = 0;
    return true;
}

bool FindFontFile(const char* family, std::string& path, int& faceIndex,
                  std::string& matchedFamily) {
    assert(family != nullptr);
    std::wstring found;
    const std::wstring file = FaceFile(Widen(family), found);
    faceIndex = 0;
    if (!file.empty()) {
        path = Narrow(file);
        matchedFamily = Narrow(found, CP_UTF8);
        return true;
    }
    if (SystemFontFile(path, matchedFamily)) return true;
    std::fprintf(stderr, "font \"%s\": no such face, and no system font to stand in\n", family);
    return false;
}

}  // namespace platform
