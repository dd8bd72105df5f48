// Dialogs of the framework driven as a user drives them: data exchange in and out, the
// checks that keep a dialog open, OK and Cancel, message maps of a dialog and of the class
// it is built on, and commands that go on to the application.
#include <winplat/machine/clock.h>
#include <winplat/user/user_testing.h>

#include <vector>

#include "afx_fixture.h"

namespace afxtest {
namespace {

using winplat::user::testing::MessageBoxes;

class CFormDlg : public CDialog {
 public:
  CFormDlg() : CDialog(IDD_FORM) {}
  CString m_name = "Office";
  int m_copies = 2;
  int m_collate = 1;
  int m_orientation = 1;
  int m_paper = 1;
  CString m_tray = "Manual";
  CProgressCtrl m_progress;
  std::vector<std::string> events;
  int nameChanges = 0;

  BOOL OnInitDialog() override {
    for (const char* p : {"Letter", "A4", "Legal"}) SendDlgItemMessage(IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
    for (const char* t : {"Auto", "Manual", "Tray 1"}) SendDlgItemMessage(IDC_TRAY, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    for (const char* q : {"Draft", "Normal", "Fine"}) SendDlgItemMessage(IDC_QUALITY, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(q));
    BOOL focus = CDialog::OnInitDialog();
    events.push_back("init");
    return focus;
  }
  void OnOK() override {
    events.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    events.push_back("cancel");
    CDialog::OnCancel();
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_name);
    DDV_MaxChars(pDX, m_name, 8);
    DDX_Text(pDX, IDC_COPIES, m_copies);
    DDV_MinMaxInt(pDX, m_copies, 1, 99);
    DDX_Check(pDX, IDC_COLLATE, m_collate);
    DDX_Radio(pDX, IDC_PORTRAIT, m_orientation);
    DDX_CBIndex(pDX, IDC_PAPER, m_paper);
    DDX_CBString(pDX, IDC_TRAY, m_tray);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
  }
  afx_msg void OnApply() { events.push_back(UpdateData(TRUE) ? "apply" : "apply failed"); }
  afx_msg void OnNameChange() { ++nameChanges; }
  afx_msg void OnQuality() { events.push_back("quality"); }
  afx_msg void OnTimer(UINT_PTR id) {
    events.push_back("timer " + std::to_string(id));
    KillTimer(id);
  }
  afx_msg LRESULT OnPing(WPARAM w, LPARAM) {
    events.push_back("base ping " + std::to_string(w));
    return 40;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFormDlg, CDialog)
  ON_BN_CLICKED(IDC_APPLY, OnApply)
  ON_EN_CHANGE(IDC_NAME, OnNameChange)
  ON_LBN_SELCHANGE(IDC_QUALITY, OnQuality)
  ON_WM_TIMER()
  ON_MESSAGE(WM_USER + 5, OnPing)
END_MESSAGE_MAP()

UINT g_hello = RegisterWindowMessageA("AfxTestHello");

// A page built on the form: its own answer to WM_USER+5, a confirmed close and the paper
// list; everything else is the form's.
class CConfirmDlg : public CFormDlg {
 protected:
  afx_msg LRESULT OnPingHere(WPARAM w, LPARAM) {
    events.push_back("ping " + std::to_string(w));
    return 7;
  }
  afx_msg LRESULT OnHello(WPARAM, LPARAM) { return 11; }
  afx_msg void OnPaper() { events.push_back("paper"); }
  afx_msg void OnClose() {
    if (MessageBox("Close?", nullptr, MB_YESNO) == IDYES) CFormDlg::OnClose();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CConfirmDlg, CFormDlg)
  ON_MESSAGE(WM_USER + 5, OnPingHere)
  ON_REGISTERED_MESSAGE(g_hello, OnHello)
  ON_CBN_SELCHANGE(IDC_PAPER, OnPaper)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

using Dialogs = AfxTest;

TEST_F(Dialogs, DoModalFillsTheControlsAndOkReadsThemBack) {
  CFormDlg dlg;
  int changesAfterInit = -1;
  robot_.OnNextDialog([&](win::test::Robot& r) {
    HWND h = r.Window();
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &dlg);
    EXPECT_EQ(ItemText(h, IDC_NAME), "Office");
    EXPECT_EQ(ItemText(h, IDC_COPIES), "2");
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_COLLATE), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_PORTRAIT), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_LANDSCAPE), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_PAPER, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(ItemText(h, IDC_TRAY), "Manual");
    EXPECT_EQ(dlg.m_progress.m_hWnd, GetDlgItem(h, IDC_PROGRESS));
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_NAME, EM_GETLIMITTEXT, 0, 0), 8);
    changesAfterInit = dlg.nameChanges;
    r.Type(u"Home");
    r.Click(IDC_COLLATE);
    r.Click(IDC_PORTRAIT);
    r.Select(IDC_PAPER, u"Legal");
    r.Select(IDC_TRAY, u"Tray 1");
    SetDlgItemTextA(h, IDC_COPIES, " 12 ");
    r.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(std::string(dlg.m_name), "Home");
  EXPECT_EQ(dlg.m_copies, 12);
  EXPECT_EQ(dlg.m_collate, 0);
  EXPECT_EQ(dlg.m_orientation, 0);
  EXPECT_EQ(dlg.m_paper, 2);
  EXPECT_EQ(std::string(dlg.m_tray), "Tray 1");
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"init", "ok"}));
  EXPECT_EQ(dlg.nameChanges, changesAfterInit + 4);
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(Dialogs, EveryWayOfCancellingKeepsTheMembers) {
  enum class Way { Escape, CancelButton, CloseBox };
  for (Way way : {Way::Escape, Way::CancelButton, Way::CloseBox}) {
    CFormDlg dlg;
    robot_.OnNextDialog([&](win::test::Robot& r) {
      r.Type(u"Changed");
      if (way == Way::Escape) r.PressEscape();
      if (way == Way::CancelButton) r.Click(IDCANCEL);
      if (way == Way::CloseBox) SendMessageA(r.Window(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << static_cast<int>(way);
    EXPECT_EQ(std::string(dlg.m_name), "Office");
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"init", "cancel"}));
  }
}

TEST_F(Dialogs, AFailedCheckShowsItsMessageAndKeepsTheDialogOnTheControl) {
  struct Case {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {IDC_COPIES, "0", "Please enter an integer between 1 and 99."},
      {IDC_COPIES, "100", "Please enter an integer between 1 and 99."},
      {IDC_COPIES, "12x", "Please enter an integer."},
      {IDC_COPIES, "", "Please enter an integer."},
      {IDC_COPIES, "99999999999", "Please enter an integer."},
      {IDC_NAME, "ABCDEFGHIJ", "Please enter no more than 8 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    winplat::user::testing::ClearRecords();
    CFormDlg dlg;
    robot_.OnNextDialog([&](win::test::Robot& r) {
      HWND h = r.Window();
      // The limit the exchange set binds typing only; a program's text may be longer. The
      // window layer cuts set text at the limit too, so it is lifted for the long name.
      if (c.id == IDC_NAME) SendDlgItemMessageA(h, c.id, EM_LIMITTEXT, 0, 0);
      SetDlgItemTextA(h, c.id, c.text);
      r.Click(IDOK);
      EXPECT_TRUE(IsWindowVisible(h));
      EXPECT_EQ(GetFocus(), GetDlgItem(h, c.id));
      DWORD start = 0, end = 0;
      SendDlgItemMessageA(h, c.id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(start, 0u);
      EXPECT_EQ(end, std::string(c.text).size());
      SetDlgItemTextA(h, c.id, c.id == IDC_NAME ? "Short" : "5");
      r.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"init", "ok", "ok"}));
    auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), c.message);
    EXPECT_EQ(Utf8(boxes[0].caption), "Framework Tests");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  }
}

TEST_F(Dialogs, ADerivedMapTakesItsOwnEntriesAndFallsThroughToTheBase) {
  winplat::clock_testing::Drive();
  CConfirmDlg dlg;
  robot_.OnNextDialog([&](win::test::Robot& r) {
    HWND h = r.Window();
    EXPECT_EQ(SendMessageA(h, WM_USER + 5, 3, 0), 7);
    EXPECT_EQ(SendMessageA(h, g_hello, 0, 0), 11);
    r.Click(IDC_APPLY);
    r.Select(IDC_QUALITY, u"Fine");
    r.Select(IDC_PAPER, u"Legal");
    dlg.SetTimer(5, 100);
    r.Advance(150);
    r.AnswerNextMessageBox(IDNO);
    SendMessageA(h, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(h));
    r.AnswerNextMessageBox(IDYES);
    SendMessageA(h, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"init", "ping 3", "apply", "quality", "paper", "timer 5", "cancel"}));
  EXPECT_EQ(MessageBoxes().size(), 2u);
}

TEST_F(Dialogs, TheHelpCommandGoesOnToTheApplication) {
  CFormDlg dlg;
  robot_.OnNextDialog([](win::test::Robot& r) {
    r.Click(ID_HELP);
    r.Click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  auto help = afx::testing::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].file, std::string(theApp.m_pszHelpFilePath));
  EXPECT_EQ(help[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(help[0].data, HID_BASE_RESOURCE + IDD_FORM);
}

TEST_F(Dialogs, MissingTemplatesFailDoModalAndCreate) {
  CDialog missing(999);
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_FALSE(missing.Create(999));
  EXPECT_EQ(missing.m_hWnd, nullptr);
  // The next dialog made is not taken for the failed one.
  CFormDlg dlg;
  robot_.OnNextDialog([&](win::test::Robot& r) {
    EXPECT_EQ(CWnd::FromHandlePermanent(r.Window()), &dlg);
    r.PressEscape();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(Dialogs, AModelessDialogLivesUntilDestroyedOrItsObjectGoes) {
  HWND first = nullptr;
  {
    CFormDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    first = dlg.m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(first), &dlg);
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"init"}));
    EXPECT_EQ(ItemText(first, IDC_NAME), "Office");
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(CWnd::FromHandlePermanent(first), nullptr);
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    first = dlg.m_hWnd;
  }
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(CWnd::FromHandlePermanent(first), nullptr);
}

}  // namespace
}  // namespace afxtest
