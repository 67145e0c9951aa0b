// Holds a file open for reading and writing and shares it with no one, as another program may, so
// that an end-to-end test can meet a target it cannot open.
//   hold_file FILE MARKER STOP
// Opens FILE (which must exist), writes nothing to it, creates MARKER once it holds the handle, and
// lets go when STOP appears or when it is killed. Exit code 1 when FILE cannot be held.
#include <windows.h>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const HANDLE held =
        CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    const HANDLE marker =
        CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(marker);
    while (GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES)
        Sleep(20);
    CloseHandle(held);
    return 0;
}
