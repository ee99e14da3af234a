// SPDX-License-Identifier: MIT
// Waits until a visible top-level window with the given title is on the
// desktop, so that a script starting a program under Wine can go on once
// its window is up rather than after a guessed while. Ends with 0 once it
// is, with 1 when it is not within the seconds given.
//
//   windowshown.exe SECONDS TITLE
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Wanted {
    std::wstring title;
    bool shown = false;
};

BOOL CALLBACK look(HWND window, LPARAM parameter)
{
    auto *wanted = reinterpret_cast<Wanted *>(parameter);
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t title[512] = {};
    GetWindowTextW(window, title, int(std::size(title)));
    if (wanted->title == title) {
        wanted->shown = true;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: windowshown SECONDS TITLE\n");
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    Wanted wanted;
    const int size = MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, nullptr, 0);
    wanted.title.resize(std::size_t(size > 0 ? size - 1 : 0));
    MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, wanted.title.data(), size);
    const ULONGLONG until = GetTickCount64() + ULONGLONG(seconds) * 1000;
    do {
        EnumWindows(look, LPARAM(&wanted));
        if (wanted.shown)
            return 0;
        Sleep(100);
    } while (GetTickCount64() < until);
    std::printf("no window titled '%ls' showed within %d s\n", wanted.title.c_str(), seconds);
    return 1;
}
