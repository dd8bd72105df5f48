// What the spooler does each time it starts.
#pragma once

namespace winplat::spooler {

// Removes the jobs whose writing process is gone before their document ended, with their
// files, and then the printers whose pending deletion only those jobs held back.
void DropAbortedJobs();

}  // namespace winplat::spooler
