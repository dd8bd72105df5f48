// The machine's network as tests set it up: the resources other computers offer, what the
// credentials prompt answers, and the connections and shares made. Kept in a machine-wide
// side file (run/network.tsv), so programs started as processes see the same network.
#pragma once

#include <win/network.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::network_testing {

struct Resource {
  std::u16string remoteName;  // "\\server\share"
  DWORD type = RESOURCETYPE_PRINT;
  std::u16string password;  // empty: none asked for
};
void AddResource(const Resource& resource);

// The password that the credentials prompt of a CONNECT_INTERACTIVE connection is answered
// with; nullopt (the default) makes the user cancel it.
void SetPromptAnswer(std::optional<std::u16string> password);

struct Connection {
  std::u16string localName;  // empty for a connection without a local device
  std::u16string remoteName;
  DWORD type = RESOURCETYPE_PRINT;
  std::u16string userName;
  bool remembered = false;  // CONNECT_UPDATE_PROFILE with a local name: survives a reboot
};
std::vector<Connection> Connections();

struct Share {
  std::u16string netName;
  DWORD type = STYPE_PRINTQ;
  DWORD flags = SHI50F_FULL;
  std::u16string path;
  std::u16string remark;
  std::u16string readWritePassword;
  std::u16string readOnlyPassword;
};
std::vector<Share> Shares();
// A share that exists before the test starts.
void AddShare(const Share& share);

// Forgets the whole network of the current machine.
void Reset();

}  // namespace winplat::network_testing
