// SPDX-License-Identifier: MIT
// Goes through Sorvane's interactive installer or uninstaller as a user
// would, until it asks for Sorvane to be closed: on each of its pages it
// presses the button that goes on ("I Agree", "Install", "Uninstall"), and
// once a message box saying that Sorvane is running shows, it prints the
// box's text, answers it with Cancel and ends with 0. It ends with 1 when no
// such box has shown within the seconds given, or when TEXT is given and
// none of the pages before the box showed it.
//
//   installerclicker.exe SECONDS [TEXT]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Found {
    HWND setup = nullptr;
    HWND box = nullptr;
    std::wstring boxText;
};

// The start of a window's text; asked for with WM_GETTEXT, as GetWindowText
// reads only the captions of another program's windows.
std::wstring textOf(HWND window)
{
    wchar_t text[2048] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), LPARAM(text), SMTO_ABORTIFHUNG, 2000, &copied);
    return text;
}

BOOL CALLBACK look(HWND window, LPARAM parameter)
{
    auto *found = reinterpret_cast<Found *>(parameter);
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(window, className, int(std::size(className)));
    if (std::wstring(className) != L"#32770")
        return TRUE;
    const std::wstring title = textOf(window);
    if (title.find(L"Sorvane") == std::wstring::npos)
        return TRUE;
    // The box that asks has Retry and Cancel, and keeps its text in the
    // static control 0xFFFF; the installer's own window has no Retry.
    if (GetDlgItem(window, IDRETRY)) {
        found->box = window;
        found->boxText = textOf(GetDlgItem(window, 0xFFFF));
    } else {
        found->setup = window;
    }
    return TRUE;
}

struct Seek {
    std::wstring text;
    bool seen = false;
};

BOOL CALLBACK seek(HWND window, LPARAM parameter)
{
    auto *wanted = reinterpret_cast<Seek *>(parameter);
    if (IsWindowVisible(window) && textOf(window).find(wanted->text) != std::wstring::npos)
        wanted->seen = true;
    return TRUE;
}

} // namespace

int main(int argc, char *argv[])
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    Seek wanted;
    if (argc > 2) {
        const int size = MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, nullptr, 0);
        wanted.text.resize(std::size_t(size > 0 ? size - 1 : 0));
        MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, wanted.text.data(), size);
    }
    wanted.seen = wanted.text.empty();
    const ULONGLONG until = GetTickCount64() + ULONGLONG(seconds) * 1000;
    while (GetTickCount64() < until) {
        Found found;
        EnumWindows(look, LPARAM(&found));
        if (found.box && found.boxText.find(L"is running") != std::wstring::npos) {
            PostMessageW(found.box, WM_COMMAND, IDCANCEL, 0);
            if (!wanted.seen) {
                std::printf("no page showed '%ls'\n", wanted.text.c_str());
                return 1;
            }
            std::printf("%ls\n", found.boxText.c_str());
            std::fflush(stdout);
            return 0;
        }
        if (found.setup && !wanted.seen)
            EnumChildWindows(found.setup, seek, LPARAM(&wanted));
        if (found.setup) {
            const HWND next = GetDlgItem(found.setup, 1);
            if (next && IsWindowEnabled(next) && IsWindowVisible(next))
                PostMessageW(found.setup, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), LPARAM(next));
        }
        // A page takes a moment to follow the button pressed on the one before.
        Sleep(300);
    }
    std::printf("no message box said that Sorvane is running\n");
    return 1;
}
