// What a fresh machine of each Windows version ships where programs look: keys, folders,
// files, port monitors with their libraries and services. One table holds it all
// (shell/fresh_machine.cpp); the other areas ask it instead of keeping lists of their own.
#pragma once

#include <string>
#include <vector>

namespace winplat::fresh {

struct Monitor {
  std::u16string name, dll;
  bool spoolers = false;  // part of the spooler itself: never removed
};

// The port monitors this machine's version ships, in the order Windows lists them.
std::vector<Monitor> ShippedMonitors();
bool IsSpoolersOwnMonitor(std::u16string_view name);

}  // namespace winplat::fresh
