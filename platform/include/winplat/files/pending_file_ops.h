// The file operations MoveFileEx put off until the next reboot. Windows NT keeps them as
// pairs in HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\PendingFileRenameOperations;
// `rvmachine reboot` carries them out.
#pragma once

#include <ostream>
#include <string>

namespace winplat {

// Appends one operation (an empty target deletes); the registry's status.
long RecordPendingFileOperation(const std::u16string& source, const std::u16string& target, bool replaceExisting);

// Applies the machine's delayed moves and deletes in the order they were recorded and
// empties the list. An operation that cannot be done (source gone, target present without
// MOVEFILE_REPLACE_EXISTING, folder not empty) is skipped, as Windows skips it at boot, and
// reported on `log` when one is given. Returns the number applied.
int ApplyPendingFileOperations(std::ostream* log = nullptr);

}  // namespace winplat
