// The coder's process-wide state and its snapshot for the rollback of a stripe that did not fit.
#include <cstring>

#include "jbig/jbig_state.h"

JBIG_STATE g_Jbig;

namespace {
JBIG_STATE g_JbigSaved;
}

void JbigSaveState(void) { std::memcpy(&g_JbigSaved, &g_Jbig, sizeof g_Jbig); }

void JbigRestoreState(void) { std::memcpy(&g_Jbig, &g_JbigSaved, sizeof g_Jbig); }
