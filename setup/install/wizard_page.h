// What every page of the installer's wizard shares: the application's icon in the caption
// and the taskbar, the installer's message boxes, the cancel question, and ending the
// installer at once.
#pragma once

#include <afxwin.h>

#include <functional>

namespace install {

// The installer's texts from its string table; the caption's text too. The box has no owner
// and its second button is the default, so a Yes/No box defaults to No.
int ShowMessage(UINT textId, UINT captionId, UINT style);
// A text of the installer's string table.
CString PageText(UINT id);

// Ends the installer at once with the exit status; tests put their own end in its place to
// see where the installer would have ended.
void EndInstaller(UINT status);
void SetInstallerEnd(std::function<void(UINT status)> end);

// The question of the pages' Cancel buttons and close boxes; Yes ends the installer with
// status 1. True when the installer was ended.
bool ConfirmCancelSetup();

class CInstallPage : public CDialog {
 public:
  explicit CInstallPage(UINT templateId);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  HICON m_hIcon = nullptr;
  DECLARE_MESSAGE_MAP()
};

}  // namespace install
