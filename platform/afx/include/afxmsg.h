// Message maps: tables from messages, command ids and control notifications to member
// handlers. A class declares its map with DECLARE_MESSAGE_MAP() and defines it with
// BEGIN_MESSAGE_MAP(class, base) ... END_MESSAGE_MAP(); a message that no entry of the class
// takes is looked up in the base class's map, and so on up to the framework's own classes.
//
// Each entry carries a small function that casts the target to the class whose map it is
// and calls the handler, so a handler is named as in a call: OnNext, or CWinApp::OnHelp.
#pragma once

#include <win/windows.h>

class CCmdTarget;

typedef LRESULT (*AFX_PMSGFN)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;            // WM_COMMAND for commands and notifications
  UINT nCode;               // notification code (0 for a command)
  UINT nID;                 // first and last control or command id
  UINT nLastID;
  const UINT* pRegistered;  // a registered message's variable, read at dispatch
  AFX_PMSGFN pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry whose pfn is null
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                       \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY messageEntries_[] = {

#define END_MESSAGE_MAP()                                                                \
  {0, 0, 0, 0, nullptr, nullptr}                                                         \
  }                                                                                      \
  ;                                                                                      \
  static const AFX_MSGMAP messageMap_ = {&TheBaseClass::GetThisMessageMap, messageEntries_}; \
  return &messageMap_;                                                                   \
  }

// Commands (menu, accelerator, or a button's BN_CLICKED, which is code 0 as well).
#define ON_COMMAND(id, memberFxn)                                                                          \
  {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), nullptr,                                   \
   [](CCmdTarget* t_, WPARAM, LPARAM) -> LRESULT {                                                         \
     static_cast<ThisClass*>(t_)->memberFxn();                                                             \
     return 0;                                                                                             \
   }},

// A control's notification through WM_COMMAND.
#define ON_CONTROL(code, id, memberFxn)                                                                    \
  {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), nullptr,             \
   [](CCmdTarget* t_, WPARAM, LPARAM) -> LRESULT {                                                         \
     static_cast<ThisClass*>(t_)->memberFxn();                                                             \
     return 0;                                                                                             \
   }},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

// LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn)                                                                     \
  {static_cast<UINT>(message), 0, 0, 0, nullptr,                                                           \
   [](CCmdTarget* t_, WPARAM w_, LPARAM l_) -> LRESULT {                                                   \
     return static_cast<LRESULT>(static_cast<ThisClass*>(t_)->memberFxn(w_, l_));                          \
   }},

// The message is the value of a UINT variable (from RegisterWindowMessage) at dispatch time.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                 \
  {0, 0, 0, 0, &(nMessageVariable),                                                                        \
   [](CCmdTarget* t_, WPARAM w_, LPARAM l_) -> LRESULT {                                                   \
     return static_cast<LRESULT>(static_cast<ThisClass*>(t_)->memberFxn(w_, l_));                          \
   }},

// Window messages with their conventional handlers.
#define AFX_ON_VOID_MESSAGE_(message, memberFxn)                                                           \
  {message, 0, 0, 0, nullptr, [](CCmdTarget* t_, WPARAM, LPARAM) -> LRESULT {                              \
     static_cast<ThisClass*>(t_)->memberFxn();                                                             \
     return 0;                                                                                             \
   }},
#define ON_WM_CLOSE() AFX_ON_VOID_MESSAGE_(WM_CLOSE, OnClose)
#define ON_WM_DESTROY() AFX_ON_VOID_MESSAGE_(WM_DESTROY, OnDestroy)
#define ON_WM_PAINT() AFX_ON_VOID_MESSAGE_(WM_PAINT, OnPaint)
// void OnTimer(UINT_PTR nIDEvent)
#define ON_WM_TIMER()                                                                                      \
  {WM_TIMER, 0, 0, 0, nullptr, [](CCmdTarget* t_, WPARAM w_, LPARAM) -> LRESULT {                          \
     static_cast<ThisClass*>(t_)->OnTimer(static_cast<UINT_PTR>(w_));                                      \
     return 0;                                                                                             \
   }},
// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                                                                                 \
  {WM_SYSCOMMAND, 0, 0, 0, nullptr, [](CCmdTarget* t_, WPARAM w_, LPARAM l_) -> LRESULT {                  \
     static_cast<ThisClass*>(t_)->OnSysCommand(static_cast<UINT>(w_), l_);                                 \
     return 0;                                                                                             \
   }},
// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                                              \
  {WM_QUERYDRAGICON, 0, 0, 0, nullptr, [](CCmdTarget* t_, WPARAM, LPARAM) -> LRESULT {                     \
     return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(t_)->OnQueryDragIcon());                     \
   }},

// BOOL OnEraseBkgnd(CDC* pDC): the device context of the message, attached for the call.
#define ON_WM_ERASEBKGND()                                                                                 \
  {WM_ERASEBKGND, 0, 0, 0, nullptr, [](CCmdTarget* t_, WPARAM w_, LPARAM) -> LRESULT {                     \
     CDC dc_;                                                                                              \
     dc_.Attach(reinterpret_cast<HDC>(w_));                                                                \
     LRESULT r_ = static_cast<ThisClass*>(t_)->OnEraseBkgnd(&dc_);                                         \
     dc_.Detach();                                                                                         \
     return r_;                                                                                            \
   }},

#ifndef WM_QUERYDRAGICON
#define WM_QUERYDRAGICON 0x0037
#endif
#ifndef WM_ICONERASEBKGND
#define WM_ICONERASEBKGND 0x0027
#endif
