// SPDX-License-Identifier: MIT
// sorvane.com, the console program beside sorvane.exe. Typed at a cmd.exe
// prompt, "sorvane" finds sorvane.com before sorvane.exe (PATHEXT lists .COM
// first); cmd.exe waits for a console program, where it would not wait for
// the Windows program sorvane.exe. The twin starts sorvane.exe from its own
// folder with the same arguments and its own standard handles, waits for it
// and ends with its exit status, so that the answers come before the next
// prompt and %ERRORLEVEL% holds the status. Ctrl+C and Ctrl+Break are left
// to sorvane.exe, which attaches to this console and ends the run whole; a
// double-click on sorvane.exe still opens no console.
#include <windows.h>

#include <string>

namespace {

// Ctrl+C and Ctrl+Break reach every program of the console: this one waits
// for sorvane.exe to end on them instead of ending first.
BOOL WINAPI leaveToTheProgram(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// The command line after its first argument, the program's name, which
// Windows' rules end at the closing quote or else at the first blank.
const wchar_t *argumentsAfterTheName(const wchar_t *line)
{
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    return line;
}

void handOn(DWORD which, HANDLE *to)
{
    const HANDLE handle = GetStdHandle(which);
    if (handle && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    *to = handle;
}

void say(const wchar_t *text)
{
    DWORD written = 0;
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (!WriteConsoleW(err, text, DWORD(wcslen(text)), &written, nullptr)) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(std::size_t(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
        WriteFile(err, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    }
}

} // namespace

int main()
{
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
        if (length == 0) {
            say(L"sorvane: cannot tell where sorvane.com is\n");
            return 1;
        }
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::size_t dot = program.find_last_of(L'.');
    const std::size_t slash = program.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        program += L".exe";
    else
        program.replace(dot, std::wstring::npos, L".exe");

    std::wstring commandLine = L"\"" + program + L"\"" + argumentsAfterTheName(GetCommandLineW());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    handOn(STD_INPUT_HANDLE, &startup.hStdInput);
    handOn(STD_OUTPUT_HANDLE, &startup.hStdOutput);
    handOn(STD_ERROR_HANDLE, &startup.hStdError);
    SetConsoleCtrlHandler(leaveToTheProgram, TRUE);

    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        say((L"sorvane: cannot start " + program + L"\n").c_str());
        return 1;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return int(status);
}
