// A small popup with a few lines of text, a progress bar and a cancel button, for a long
// operation that runs on the user-interface thread: the caller pumps the window's messages
// between units of work and stops once the cancelled flag is set.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

class CFileProgressWnd : public CWnd {
 public:
  // Creates the window at once; the title stays the base of later titles.
  CFileProgressWnd(CWnd* pParent, LPCSTR pszTitle, BOOL bSmooth = FALSE);
  ~CFileProgressWnd() override;

  using CWnd::Create;
  BOOL Create(CWnd* pParent, LPCSTR pszTitle, BOOL bSmooth = FALSE);
  // Keeps the position (when persistent) and destroys the window.
  BOOL DestroyWindow() override;

  void SetRange(int nLower, int nUpper, int nStep = 1);
  // The previous step.
  int SetStep(int nStep);
  // Shows the window and moves the bar; the title shows the whole percentage. The previous
  // position.
  int SetPos(int nPos);
  int StepIt();
  // printf-style, at most 511 characters.
  void SetText(LPCSTR fmt, ...) __attribute__((format(printf, 2, 3)));
  // Runs the messages waiting for the thread; with bCancelOnEscape, the Esc key cancels.
  void PumpMessages(BOOL bCancelOnEscape = TRUE);
  void Hide();
  void Show();

  // Set by the cancel button or the Esc key; the caller reads it after each pump.
  BOOL m_bCancelled;

  enum { IDC_CANCEL = 10, IDC_TEXT = 11, IDC_PROGRESS = 12 };

 protected:
  void InitDefaults();
  void LayoutControls(int nLines, int nWidth);
  void RestorePosition();
  void SavePosition();
  void CenterOnScreen();

  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnCancel();

  BOOL m_bPersistentPosition;
  int m_nPos;
  int m_nPrevPercent;
  int m_nStep;
  int m_nUpper;
  int m_nLower;
  int m_nTextLines;
  CStatic m_Text;
  CProgressCtrl m_Progress;
  CButton m_CancelButton;
  CString m_strTitle;
  CString m_strCancelLabel;
  CFont m_font;

  DECLARE_MESSAGE_MAP()
};
