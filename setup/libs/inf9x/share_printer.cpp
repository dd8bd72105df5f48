// SharePrinter: a full-access printer share through the Windows 95/98 server.
#include "inf9x.h"

int WINAPI SharePrinter(LPCSTR printerName, LPCSTR shareName) {
  share_info_50 share = {};
  // A longer name would not fit the record's name field; cutting it short could name
  // another share.
  if (!printerName || !shareName || lstrlenA(shareName) > LM20_NNLEN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  lstrcpyA(share.shi50_netname, shareName);
  share.shi50_type = STYPE_PRINTQ;
  share.shi50_flags = SHI50F_FULL;
  share.shi50_remark = nullptr;
  share.shi50_path = const_cast<char*>(printerName);  // the server only reads it
  share.shi50_rw_password[0] = '\0';
  share.shi50_ro_password[0] = '\0';
  UINT status = NetShareAdd(nullptr, 50, reinterpret_cast<const char*>(&share), sizeof share);
  if (status == NERR_Success) return 1;
  SetLastError(status);
  return 0;
}
