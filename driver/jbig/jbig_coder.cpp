// Bytes leaving the arithmetic coder, and the end of a stripe's code.
#include "jbig/jbig_coder.h"

void JbigByteOut(JBIG_CODER* coder, JBIG_OUTPUT* out, DWORD t) {
  JBIG_CODER& k = *coder;
  if (t > 0xFF) {
    // The carry runs into the held byte and turns the held 0xFF bytes into 0x00.
    if (k.buffer >= 0) {
      JbigPutData(*out, (DWORD)k.buffer + 1);
    }
    for (; k.sc != 0; --k.sc) {
      JbigPutByte(*out, 0);
    }
    k.buffer = (LONG)(t & 0xFF);
  } else if (t == 0xFF) {
    ++k.sc;
  } else {
    if (k.buffer >= 0) {
      JbigPutData(*out, (DWORD)k.buffer);
    }
    for (; k.sc != 0; --k.sc) {
      JbigPutData(*out, 0xFF);
    }
    k.buffer = (LONG)t;
  }
}

void ArithEncodeFlush(JBIG_CODER* coder, JBIG_OUTPUT* out) {
  JBIG_CODER& k = *coder;
  // Pick the value in the final interval with the most trailing zero bits.
  DWORD t = (k.a - 1 + k.c) & 0xFFFF0000;
  k.c = t < k.c ? t + 0x8000 : t;
  k.c <<= k.ct;
  if (k.c & 0xF8000000) {
    if (k.buffer >= 0) {
      JbigPutData(*out, (DWORD)k.buffer + 1);
    }
    if (k.c & 0x07FFF800) {
      for (; k.sc != 0; --k.sc) {
        JbigPutByte(*out, 0);
      }
    }
  } else {
    if (k.buffer >= 0) {
      JbigPutData(*out, (DWORD)k.buffer);
    }
    for (; k.sc != 0; --k.sc) {
      JbigPutData(*out, 0xFF);
    }
  }
  if (k.c & 0x07FFF800) {
    JbigPutData(*out, (k.c >> 19) & 0xFF);
    if (k.c & 0x0007F800) {
      JbigPutData(*out, (k.c >> 11) & 0xFF);
    }
  }
  k.sc = 0;
  k.buffer = -1;
  JbigTrimTrailingZeros(out);
}

void JbigTrimTrailingZeros(JBIG_OUTPUT* out) {
  // keep follows every byte as it is produced, so the trim is exact also for bytes that did
  // not fit and were only counted.
  out->pos = out->keep;
}
