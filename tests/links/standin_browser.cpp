// SPDX-License-Identifier: MIT
// A stand-in for the user's browser, registered for http and https by the
// shell hand-off test. It writes each argument it was started with, in
// UTF-16 and each ended by a NUL character, to a record file of its own in
// the folder named by SORVANE_STANDIN_RECORDS; the record appears whole or
// not at all.
#include <string>

#include <windows.h>

int wmain(int argc, wchar_t *argv[])
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"SORVANE_STANDIN_RECORDS", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 3;
    std::wstring record;
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record += L'\0';
    }
    const std::wstring name = std::wstring(folder) + L"\\rec." + std::to_wstring(GetCurrentProcessId());
    const std::wstring part = name + L".part";
    const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    DWORD written = 0;
    const DWORD size = DWORD(record.size() * sizeof(wchar_t));
    const bool ok = WriteFile(file, record.data(), size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (!ok || !MoveFileW(part.c_str(), name.c_str()))
        return 5;
    return 0;
}
