// Test helper on Windows: opens a file with a share mode, as the board or
// another program would, says "open", and keeps it until standard input
// closes.
//   quorvelt-hold-open FILE read|write SHARE   (SHARE: none, read, all)
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  DWORD access = std::strcmp(argv[2], "write") == 0 ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  DWORD share = std::strcmp(argv[3], "none") == 0   ? 0
                : std::strcmp(argv[3], "read") == 0 ? FILE_SHARE_READ
                                                    : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h = CreateFileA(argv[1], access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("error %lu\n", GetLastError());
    return 1;
  }
  std::puts("open");
  std::fflush(stdout);
  char c;
  while (std::fread(&c, 1, 1, stdin) == 1) {
  }
  CloseHandle(h);
  return 0;
}
