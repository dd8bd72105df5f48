// Inside the network area: the machine-wide tables behind network_testing.h.
#pragma once

#include <winplat/shell/network_testing.h>

#include <functional>

namespace winplat::network {

struct Tables {
  std::vector<network_testing::Resource> resources;
  bool promptAnswers = false;
  std::u16string promptPassword;
  std::vector<network_testing::Connection> connections;
  std::vector<network_testing::Share> shares;
};

// Reads the tables under the machine-wide lock, lets `change` edit them and writes them back
// when it returns true.
void Update(const std::function<bool(Tables&)>& change);
Tables Read();

// At boot: connections not remembered in the profile go.
void DropTemporaryConnections();

}  // namespace winplat::network
