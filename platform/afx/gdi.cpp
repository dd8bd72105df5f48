// The framework's wrappers of GDI objects and device contexts.
#include <afxwin.h>

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (!hObject || m_hObject) return FALSE;
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont) {
  if (m_hObject) return FALSE;
  return Attach(::CreateFontIndirectA(lpLogFont));
}

int CFont::GetLogFont(LOGFONTA* pLogFont) const {
  return m_hObject ? ::GetObjectA(m_hObject, sizeof(LOGFONTA), pLogFont) : 0;
}

CDC::~CDC() {
  // The fonts selected before are the DC's or their owners', never this object's.
  for (auto& font : previous_) font->Detach();
  if (owned_ && m_hDC) ::DeleteDC(m_hDC);
}

BOOL CDC::Attach(HDC hDC) {
  if (!hDC || m_hDC) return FALSE;
  m_hDC = hDC;
  owned_ = false;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = nullptr;
  owned_ = false;
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  if (m_hDC) return FALSE;
  m_hDC = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
  owned_ = m_hDC != nullptr;
  return owned_;
}

CFont* CDC::SelectObject(CFont* pFont) {
  if (!m_hDC || !pFont) return nullptr;
  HGDIOBJ old = ::SelectObject(m_hDC, pFont->GetSafeHandle());
  if (!old) return nullptr;
  auto wrapper = std::make_unique<CFont>();
  wrapper->Attach(old);
  previous_.push_back(std::move(wrapper));
  return previous_.back().get();
}

SIZE CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
  SIZE size = {0, 0};
  if (m_hDC && lpszString) ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &size);
  return size;
}

BOOL CDC::GetTextMetrics(LPTEXTMETRICA lpMetrics) const { return ::GetTextMetricsA(m_hDC, lpMetrics); }

int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }

COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }

COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

CClientDC::CClientDC(CWnd* pWnd) : hwnd_(pWnd ? pWnd->GetSafeHwnd() : nullptr) { Attach(::GetDC(hwnd_)); }

CClientDC::~CClientDC() {
  HDC hdc = Detach();
  if (hdc) ::ReleaseDC(hwnd_, hdc);
}
