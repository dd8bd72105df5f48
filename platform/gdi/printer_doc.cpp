// The DDI host's document side: StartDoc/EndDoc with the spooler job, pages drawn
// directly or journalled and replayed band by band, aborting, escapes and ResetDC.
#include <winplat/gdi/gdi_print.h>
#include <winplat/gdi/gdi_render.h>
#include <win/spooler.h>
#include <winplat/text/codepage.h>
#include <winplat/spooler/spooler_jobs.h>
#include <winplat/text/text.h>

#include <cstring>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

bool DeviceContext::Submit(Operation op) {
  if (kind == DcKind::Memory) return op(CurrentTarget(*this));
  if (kind == DcKind::Info || !device || !device->pso) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  PrintDevice& d = *device;
  if (d.aborted) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return false;
  }
  // Outside a page there is nowhere to draw; Windows drops such calls too.
  if (!d.inPage && !d.inBand) return true;
  // A banding surface gets the page at EndPage; calls made while a band is being drawn
  // (the driver drawing through the application's DC) go straight into that band.
  if (d.banding && !d.inBand) {
    d.journal.push_back(std::move(op));
    return true;
  }
  return op(CurrentTarget(*this));
}

}  // namespace winplat::gdi

namespace {

std::shared_ptr<DeviceContext> PrinterDc(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  if (dc->kind != DcKind::Printer || !dc->device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc;
}

void EndAborted(DeviceContext& dc) {
  PrintDevice& d = *dc.device;
  d.DocumentEvent(dc.handle, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
  d.aborted = true;
  engine::SetDeviceAborted(d.hdev, true);
  if (auto f = d.Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) f(d.pso, ED_ABORTDOC);
  AbortPrinter(d.printer);
  d.inDoc = d.inPage = d.inBand = false;
  d.journal.clear();
}

// The job was deleted from the queue while it spools: the driver learns it through
// EngCheckAbort and stops, and the page and document calls fail with ERROR_PRINT_CANCELLED.
bool Cancelled(PrintDevice& d) {
  if (!d.cancelled && winplat::spooler::JobCancelled(d.printer)) {
    d.cancelled = true;
    engine::SetDeviceAborted(d.hdev, true);
  }
  if (d.cancelled) SetLastError(ERROR_PRINT_CANCELLED);
  return d.cancelled;
}

// The application's abort procedure; FALSE from it ends the job. A job deleted from the queue
// goes no further either.
bool KeepGoing(DeviceContext& dc) {
  PrintDevice& d = *dc.device;
  if (d.aborted || Cancelled(d)) return false;
  if (d.abortProc && !d.abortProc(dc.handle, 0)) {
    EndAborted(dc);
    return false;
  }
  return true;
}

// Replays the page's journal band by band until the driver answers (-1, -1).
bool PlayBands(DeviceContext& dc) {
  PrintDevice& d = *dc.device;
  auto start = d.Entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
  auto next = d.Entry<PFN_DrvNextBand>(INDEX_DrvNextBand);
  auto query = d.Entry<PFN_DrvQueryPerBandInfo>(INDEX_DrvQueryPerBandInfo);
  if (!start || !next) return false;
  std::vector<Operation> journal = std::move(d.journal);
  d.journal.clear();
  POINTL ptl{0, 0};
  if (!start(d.pso, &ptl)) return false;
  // A page has at most as many bands as it has pixels; a driver looping beyond stops here.
  uint64_t limit = uint64_t(std::max<LONG>(1, d.PageSize().cx)) * std::max<LONG>(1, d.PageSize().cy) + 4;
  bool ok = true;
  for (uint64_t bands = 0; !(ptl.x == -1 && ptl.y == -1); ++bands) {
    if (bands > limit || !KeepGoing(dc)) return false;
    for (int repeat = 0; repeat < 16; ++repeat) {
      PERBANDINFO pbi{FALSE, d.pso->sizlBitmap, d.gdiInfo.ulHorzRes, d.gdiInfo.ulVertRes};
      if (query && !query(d.pso, &pbi)) return false;
      d.bandOrigin = ptl;
      d.bandSize = pbi.szlBand;
      d.inBand = true;
      for (auto& op : journal) ok = op(CurrentTarget(dc)) && ok;
      if (!pbi.bRepeatThisBand) break;
    }
    // Still inside the band: the driver may draw into it through the DC before it is sent.
    BOOL more = next(d.pso, &ptl);
    d.inBand = false;
    if (!more) return false;
  }
  (void)ok;  // a drawing call that failed leaves its part of the band undrawn
  return true;
}

}  // namespace

int WINAPI StartDocW(HDC hdc, const DOCINFOW* doc) {
  auto dc = PrinterDc(hdc);
  if (!dc) return SP_ERROR;
  PrintDevice& d = *dc->device;
  if (d.inDoc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  d.aborted = d.cancelled = false;
  engine::SetDeviceAborted(d.hdev, false);
  const DOCINFOW* docPtr = doc;
  if (d.DocumentEvent(hdc, DOCUMENTEVENT_STARTDOCPRE, sizeof docPtr, &docPtr, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  d.docName = doc && doc->lpszDocName ? std::u16string(WideView(doc->lpszDocName)) : u"";
  std::u16string output = doc && doc->lpszOutput ? std::u16string(WideView(doc->lpszOutput)) : u"";
  std::u16string datatype = u"RAW";
  DOC_INFO_1W info{d.docName.data(), output.empty() ? nullptr : output.data(), datatype.data()};
  d.jobId = StartDocPrinterW(d.printer, 1, reinterpret_cast<LPBYTE>(&info));
  if (!d.jobId) return SP_ERROR;
  auto startDoc = d.Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  if (startDoc && !startDoc(d.pso, d.docName.data(), d.jobId)) {
    AbortPrinter(d.printer);
    return SP_ERROR;
  }
  d.inDoc = true;
  DWORD job = d.jobId;
  d.DocumentEvent(hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job, 0, nullptr);
  return static_cast<int>(d.jobId);
}

int WINAPI StartPage(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc) return SP_ERROR;
  PrintDevice& d = *dc->device;
  if (!d.inDoc || d.inPage) {
    SetLastError(d.aborted ? ERROR_PRINT_CANCELLED : ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (Cancelled(d)) return SP_ERROR;
  d.DocumentEvent(hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr);
  StartPagePrinter(d.printer);
  d.journal.clear();
  if (auto f = d.Entry<PFN_DrvStartPage>(INDEX_DrvStartPage); f && !f(d.pso)) return SP_ERROR;
  d.inPage = true;
  return 1;
}

int WINAPI EndPage(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc) return SP_ERROR;
  PrintDevice& d = *dc->device;
  if (!d.inPage) {
    SetLastError(d.aborted ? ERROR_PRINT_CANCELLED : ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  d.DocumentEvent(hdc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr);
  if (!KeepGoing(*dc) && !d.cancelled) return SP_APPABORT;
  bool ok = false;
  if (d.cancelled) {
    // Nothing more of the job is drawn.
  } else if (d.banding) {
    ok = PlayBands(*dc);
  } else {
    auto send = d.Entry<PFN_DrvSendPage>(INDEX_DrvSendPage);
    ok = !send || send(d.pso);
  }
  if (d.aborted) return SP_APPABORT;
  d.inPage = false;
  d.journal.clear();
  EndPagePrinter(d.printer);
  if (Cancelled(d)) return SP_ERROR;
  return ok ? 1 : SP_ERROR;
}

int WINAPI EndDoc(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc) return SP_ERROR;
  PrintDevice& d = *dc->device;
  if (!d.inDoc) {
    SetLastError(d.aborted ? ERROR_PRINT_CANCELLED : ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (d.inPage && EndPage(hdc) <= 0 && !d.inDoc) return SP_ERROR;
  d.DocumentEvent(hdc, DOCUMENTEVENT_ENDDOCPRE, 0, nullptr, 0, nullptr);
  BOOL ok = TRUE;
  if (auto f = d.Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) ok = f(d.pso, 0);
  // A document its driver could not finish is not sent on as if it were whole.
  if (!ok) winplat::spooler::MarkJobIncomplete(d.printer, GetLastError());
  BOOL spooled = EndDocPrinter(d.printer);
  const DWORD error = d.cancelled ? ERROR_PRINT_CANCELLED : GetLastError();
  d.inDoc = d.inPage = false;
  d.DocumentEvent(hdc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
  if (ok && spooled) return 1;
  SetLastError(error);
  return SP_ERROR;
}

int WINAPI AbortDoc(HDC hdc) {
  auto dc = PrinterDc(hdc);
  if (!dc) return SP_ERROR;
  if (!dc->device->inDoc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  EndAborted(*dc);
  return 1;
}

int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc) {
  auto dc = PrinterDc(hdc);
  if (!dc) return SP_ERROR;
  dc->device->abortProc = proc;
  return 1;
}

BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID buf, DWORD cbBuf, LPDWORD pcWritten) {
  return WritePrinter(hPrinter, buf, cbBuf, pcWritten);
}

int WINAPI ExtEscape(HDC hdc, int escape, int cbIn, LPCSTR in, int cbOut, LPSTR out) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  if (!dc->device || !dc->device->dhpdev || cbIn < 0 || cbOut < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  PrintDevice& d = *dc->device;
  auto f = d.Entry<PFN_DrvEscape>(INDEX_DrvEscape);
  if (!f) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return 0;
  }
  // An information DC has no surface: the driver gets a SURFOBJ that names only its PDEV.
  SURFOBJ bare{};
  bare.dhpdev = d.dhpdev;
  bare.hdev = d.hdev;
  bare.iType = STYPE_DEVICE;
  SURFOBJ* pso = d.pso ? d.pso : &bare;
  return static_cast<int>(f(pso, static_cast<ULONG>(escape), static_cast<ULONG>(cbIn), const_cast<char*>(in),
                            static_cast<ULONG>(cbOut), out));
}

int WINAPI Escape(HDC hdc, int escape, int cbIn, LPCSTR in, LPVOID out) {
  switch (escape) {
    case NEWFRAME: {
      int r = EndPage(hdc);
      return r > 0 ? StartPage(hdc) : r;
    }
    case STARTDOC: {
      std::u16string name = in && cbIn > 0 ? AnsiToWide(std::string_view(in, strnlen(in, cbIn))) : u"";
      DOCINFOW doc{sizeof(DOCINFOW), name.c_str(), nullptr, nullptr, 0};
      int job = StartDocW(hdc, &doc);
      return job > 0 ? StartPage(hdc) : job;
    }
    case ENDDOC: return EndDoc(hdc);
    case ABORTDOC: return AbortDoc(hdc);
    case SETABORTPROC: return SetAbortProc(hdc, reinterpret_cast<ABORTPROC>(const_cast<char*>(in)));
    case QUERYESCSUPPORT:
      if (in && cbIn >= 4) {
        DWORD code;
        std::memcpy(&code, in, 4);
        if (code == NEWFRAME || code == STARTDOC || code == ENDDOC || code == ABORTDOC || code == SETABORTPROC)
          return 1;
      }
      break;
    default: break;
  }
  return ExtEscape(hdc, escape, cbIn, in, out ? static_cast<int>(sizeof(DWORD)) : 0, static_cast<LPSTR>(out));
}

HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* dm) {
  auto dc = PrinterDc(hdc);
  if (!dc) return nullptr;
  PrintDevice& d = *dc->device;
  if (d.inPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<BYTE> devMode = dm ? CopyDevMode(dm) : d.devMode;
  if (dm && devMode.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  PDEVMODEW pdm = devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devMode.data());
  d.DocumentEvent(hdc, DOCUMENTEVENT_RESETDCPRE, sizeof pdm, &pdm, 0, nullptr);
  // The new PDEV comes first, then the driver carries its job over, then the old one goes.
  Pdev fresh;
  if (!EnablePdev(d, devMode, &fresh)) return nullptr;
  if (auto reset = d.Entry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV); reset && !reset(d.dhpdev, fresh.dhpdev)) {
    if (auto f = d.Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) f(fresh.dhpdev);
    engine::DeleteDevice(fresh.hdev);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DisableSurface(d);
  DisablePdev(d);
  AdoptPdev(d, fresh);
  d.devMode = devMode;
  if (!EnableSurface(d)) return nullptr;
  if (d.inDoc)
    if (auto f = d.Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)) f(d.pso, d.docName.data(), d.jobId);
  ApplyMapModeExtents(*dc);
  pdm = d.devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(d.devMode.data());
  d.DocumentEvent(hdc, DOCUMENTEVENT_RESETDCPOST, sizeof pdm, &pdm, 0, nullptr);
  return hdc;
}
