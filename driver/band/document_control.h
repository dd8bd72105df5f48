// Document and page control shared by the entry points.
#pragma once

#include "enable/pdev.h"

#define JOB_BUFFER_INITIAL_BYTES 524288u

// Clears the writer's job-header-sent and page-open bits and allocates the job buffer: 1, or
// 0 when there is no memory (the job then goes on and the writer sends nothing).
DWORD AllocJobBuffer(PDEV* pdev);
// The entry points act only on a PDEV in its 1-bit page mode.
BOOL InPageMode(const PDEV* pdev);
