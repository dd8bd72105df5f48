// The coder's state, one per thread, and its snapshot for the rollback of a stripe that did not fit.
#include <cstring>

#include "jbig/jbig_state.h"

namespace {
thread_local JBIG_STATE g_Jbig;
thread_local JBIG_STATE g_JbigSaved;
}

JBIG_STATE* JbigThreadState(void) { return &g_Jbig; }

void JbigSaveState(void) { std::memcpy(&g_JbigSaved, &g_Jbig, sizeof g_Jbig); }

void JbigRestoreState(void) { std::memcpy(&g_Jbig, &g_JbigSaved, sizeof g_Jbig); }
