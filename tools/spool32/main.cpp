// Spool32.exe: stands for the spooler process of Windows 95/98. It does nothing but run until
// it is ended, which is all an installer that ends it before a reboot can see of it.
#include <win/windows.h>

int main() {
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!never) return 1;
  WaitForSingleObject(never, INFINITE);
  return 0;
}
