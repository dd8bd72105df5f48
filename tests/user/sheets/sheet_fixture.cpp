/*
 * Shared page procedure, page callback and event log for the property-sheet tests. At
 * WM_INITDIALOG, LoggingPageProc stores the page number from the record's lParam under DWLP_USER,
 * and PageOf reads it back for later notifications. Both procedures append "event page" entries to
 * the one log and take their answers from the knobs kept per page number. PageRecord builds
 * records wired to both. SheetTest::SetUp clears the log, the knobs and the platform's records
 * before each test.
 */
#include "sheet_fixture.h"

#include <winplat/user/help_testing.h>
#include <winplat/user/user_testing.h>

#include <map>

namespace sheettest {

std::vector<std::string>& Events() {
  // A function-local static, so every caller shares one log.
  static std::vector<std::string> events;
  return events;
}

std::string Joined() {
  std::string s;
  // Entries are joined with ", ": "create 0" and "init 0" become "create 0, init 0", and an empty
  // log gives "".
  for (const auto& e : Events()) s += (s.empty() ? "" : ", ") + e;
  return s;
}

PageBehaviour& Behaviour(int page) {
  static std::map<int, PageBehaviour> behaviours;
  if (page < 0) behaviours.clear();
  // operator[] creates default knobs for a page on first use. A negative page first empties the
  // map, then returns a fresh entry under that number.
  return behaviours[page];
}

namespace {

int PageOf(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, DWLP_USER)); }
void Note(const std::string& event, int page) { Events().push_back(event + " " + std::to_string(page)); }

}  // namespace

INT_PTR CALLBACK LoggingPageProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      int page = static_cast<int>(reinterpret_cast<LPPROPSHEETPAGEW>(lParam)->lParam);
      SetWindowLongPtrW(hwnd, DWLP_USER, page);
      Note("init", page);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<PSHNOTIFY*>(lParam);
      int page = PageOf(hwnd);
      LRESULT result = 0;
      switch (n->hdr.code) {
        case PSN_SETACTIVE: Note("active", page); break;
        case PSN_KILLACTIVE:
          Note("leave", page);
          result = Behaviour(page).vetoLeave;
          // The veto is answered once and then cleared, so the page's next leave succeeds.
          Behaviour(page).vetoLeave = false;
          break;
        case PSN_APPLY:
          // A nonzero lParam means the sheet is closing (OK), logged as "apply-ok". Apply Now
          // sends 0, logged as "apply".
          Note(n->lParam ? "apply-ok" : "apply", page);
          result = Behaviour(page).applyResult;
          break;
        case PSN_RESET: Note("reset", page); break;
        case PSN_HELP: Note("help", page); break;
        // Answers 0 without logging, so Cancel goes ahead.
        case PSN_QUERYCANCEL: break;
        default: return FALSE;
      }
      // A dialog procedure answers a notification through DWLP_MSGRESULT, and returning TRUE makes
      // that answer count.
      SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_HELP: {
      auto* info = reinterpret_cast<HELPINFO*>(lParam);
      Events().push_back("wm_help " + std::to_string(PageOf(hwnd)) + " control " + std::to_string(info->iCtrlId));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

UINT CALLBACK LoggingPageCallback(HWND, UINT msg, LPPROPSHEETPAGEW record) {
  int page = static_cast<int>(record->lParam);
  switch (msg) {
    case PSPCB_CREATE:
      Note("create", page);
      // Answering 0 refuses creation, so the page is never made.
      return Behaviour(page).refuseCreate ? 0 : 1;
    case PSPCB_RELEASE:
      Note("release", page);
      return 1;
    default:
      return 0;
  }
}

PROPSHEETPAGEW PageRecord(int page, WORD templateId, DWORD flags) {
  PROPSHEETPAGEW p{};
  p.dwSize = sizeof p;
  p.dwFlags = flags;
  // The template is named by resource id, and lParam carries the page number printed in every log
  // entry.
  p.pszTemplate = MAKEINTRESOURCEW(templateId);
  p.pfnDlgProc = LoggingPageProc;
  p.lParam = page;
  p.pfnCallback = LoggingPageCallback;
  return p;
}

void SheetTest::SetUp() {
  rvtest::MachineTest::SetUp();
  Events().clear();
  // A negative page clears every page's knobs.
  Behaviour(-1);
  winplat::user::testing::ClearRecords();
  winplat::help_testing::Clear();
}

void SheetTest::TearDown() {
  // Each test must use up the dialog scripts it queued with the robot.
  EXPECT_EQ(winplat::user::testing::PendingModalScripts(), 0u);
  rvtest::MachineTest::TearDown();
}

}  // namespace sheettest
