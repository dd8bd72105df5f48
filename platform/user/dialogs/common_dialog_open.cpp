// The common file-open dialog. Headless: the dialog is recorded and answered at once with the
// file names a test queued, as a person types them into the "File name" box; without one the
// person cancels. A name the dialog's options refuse is recorded and the next one is taken.
#include <win/commdlg.h>
#include <win/files.h>
#include <winplat/text/codepage.h>
#include <winplat/text/text.h>
#include <winplat/user/user_testing.h>
#include <winplat/user/user_window.h>

#include <cstring>
#include <deque>
#include <mutex>

using namespace winplat;

namespace {

thread_local DWORD g_extendedError = 0;

struct OpenRecords {
  std::mutex lock;
  std::deque<std::u16string> answers;
  std::vector<user::testing::OpenFileRecord> dialogs;
};

OpenRecords& R() {
  static OpenRecords r;
  return r;
}

// What the dialog is asked, whatever the character width of the caller.
struct OpenRequest {
  HWND owner = nullptr;
  DWORD flags = 0;
  DWORD filterIndex = 0;
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  std::u16string initialFile;  // the starting contents of the file-name buffer
  std::u16string initialDir;
  std::u16string title;
  std::u16string defaultExt;
};

// The dialog's answer: a full path, with the offsets of its file name and extension.
struct OpenAnswer {
  std::u16string path;
  size_t nameOffset = 0;
  size_t extOffset = 0;
  bool extensionDifferent = false;
};

BOOL Fail(DWORD code) {
  g_extendedError = code;
  return FALSE;
}

size_t LastSeparator(std::u16string_view path) {
  size_t at = path.find_last_of(u"\\/");
  return at == std::u16string_view::npos ? 0 : at + 1;
}

std::u16string CurrentFolder() {
  WCHAR folder[MAX_PATH] = {};
  DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  return n && n < MAX_PATH ? std::u16string(folder) : std::u16string();
}

// The folder the dialog opens in: the folder of a path already in the buffer, else the
// folder the caller names, else the current one.
std::u16string StartFolder(const OpenRequest& request) {
  size_t cut = LastSeparator(request.initialFile);
  if (cut > 1) return request.initialFile.substr(0, cut - 1);
  if (!request.initialDir.empty()) return request.initialDir;
  return CurrentFolder();
}

bool IsDirectory(const std::u16string& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::u16string& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// A typed name made into the full path the dialog returns; false when the options refuse it.
bool TakeName(const OpenRequest& request, const std::u16string& folder, std::u16string typed, OpenAnswer* out) {
  if (typed.empty()) return false;
  const bool validate = !(request.flags & OFN_NOVALIDATE);
  if (validate && typed.find_first_of(u"<>|\"*?") != std::u16string::npos) return false;
  bool absolute = (typed.size() >= 2 && typed[1] == u':') || typed[0] == u'\\' || typed[0] == u'/';
  std::u16string joined = absolute ? typed : folder + (folder.empty() || folder.back() == u'\\' ? u"" : u"\\") + typed;
  WCHAR full[MAX_PATH] = {};
  DWORD n = GetFullPathNameW(joined.c_str(), MAX_PATH, full, nullptr);
  if (!n || n >= MAX_PATH) return false;
  std::u16string path(full);
  size_t nameOffset = LastSeparator(path);
  if (nameOffset >= path.size()) return false;
  size_t dot = path.find_last_of(u'.');
  bool hasExtension = dot != std::u16string::npos && dot >= nameOffset;
  if (!hasExtension && !request.defaultExt.empty()) {
    path += u"." + request.defaultExt;
    dot = path.size() - request.defaultExt.size() - 1;
    hasExtension = true;
  }
  if (IsDirectory(path)) return false;
  if (validate) {
    bool pathMustExist = request.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    if (pathMustExist && !IsDirectory(nameOffset > 1 ? path.substr(0, nameOffset - 1) : path.substr(0, nameOffset)))
      return false;
    if ((request.flags & OFN_FILEMUSTEXIST) && !IsFile(path)) return false;
  }
  out->path = path;
  out->nameOffset = nameOffset;
  out->extOffset = hasExtension ? dot + 1 : path.size();
  out->extensionDifferent = !request.defaultExt.empty() && hasExtension &&
                            !EqualsNoCase(std::u16string_view(path).substr(dot + 1), request.defaultExt);
  return true;
}

// Runs the dialog; true with the answer when the person chose a file, false when cancelled.
bool RunOpenDialog(const OpenRequest& request, OpenAnswer* answer) {
  user::testing::OpenFileRecord record;
  record.owner = request.owner;
  record.title = request.title.empty() ? u"Open" : request.title;
  record.filters = request.filters;
  record.filterIndex = request.filterIndex;
  record.flags = request.flags;
  record.folder = StartFolder(request);
  bool chosen = false;
  for (;;) {
    std::u16string typed;
    {
      std::lock_guard guard(R().lock);
      if (R().answers.empty()) break;
      typed = std::move(R().answers.front());
      R().answers.pop_front();
    }
    if (typed.empty()) break;  // the person pressed Cancel
    if (TakeName(request, record.folder, typed, answer)) {
      chosen = true;
      record.chosen = answer->path;
      break;
    }
    record.refused.push_back(typed);
  }
  std::lock_guard guard(R().lock);
  R().dialogs.push_back(std::move(record));
  return chosen;
}

// Checks what Windows checks before the dialog comes up.
bool CheckRecord(DWORD size, DWORD standardSize, DWORD size400, HWND owner, DWORD flags, bool hasHook,
                 bool hasTemplate, bool hasFile, DWORD maxFile) {
  if (size != standardSize && size != size400) return Fail(CDERR_STRUCTSIZE);
  if (owner && !IsWindow(owner)) return Fail(CDERR_DIALOGFAILURE);
  if ((flags & OFN_ENABLEHOOK) && !hasHook) return Fail(CDERR_NOHOOK);
  if ((flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) && !hasTemplate) return Fail(CDERR_NOTEMPLATE);
  // The machine's dialog has no place for a caller's hook or template.
  if (flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) return Fail(CDERR_DIALOGFAILURE);
  if (!hasFile || maxFile == 0) return Fail(CDERR_INITIALIZATION);
  return true;
}

template <typename Char>
std::vector<std::basic_string<Char>> FilterStrings(const Char* filter) {
  std::vector<std::basic_string<Char>> parts;
  if (!filter) return parts;
  while (*filter) {
    std::basic_string<Char> part(filter);
    filter += part.size() + 1;
    parts.push_back(std::move(part));
  }
  return parts;
}

// Bounded length of a caller's buffer contents.
template <typename Char>
size_t BoundedLength(const Char* text, DWORD capacity) {
  size_t n = 0;
  while (n < capacity && text[n]) ++n;
  return n;
}

}  // namespace

namespace winplat::user::testing {
void QueueOpenFileAnswer(std::u16string typedName) {
  std::lock_guard guard(R().lock);
  R().answers.push_back(std::move(typedName));
}
std::vector<OpenFileRecord> OpenFileDialogs() {
  std::lock_guard guard(R().lock);
  return R().dialogs;
}
void ClearOpenFileRecords() {
  std::lock_guard guard(R().lock);
  R().answers.clear();
  R().dialogs.clear();
}
}  // namespace winplat::user::testing

DWORD WINAPI CommDlgExtendedError(void) { return g_extendedError; }

namespace {

std::u16string Wide(const WCHAR* s) { return std::u16string(WideView(s)); }
std::u16string Wide(const char* s) { return s ? AnsiToWide(s) : std::u16string(); }
std::u16string Wide(const std::u16string& s) { return s; }
std::u16string Wide(const std::string& s) { return AnsiToWide(s); }
void Narrow(std::u16string_view s, std::u16string* out) { out->assign(s); }
void Narrow(std::u16string_view s, std::string* out) { *out = WideToAnsi(s); }

// Both forms: sizes and offsets count the caller's characters (bytes for the ANSI form).
template <typename OFN, typename Char>
BOOL GetOpenFileNameT(OFN* ofn, DWORD standardSize, DWORD size400) {
  g_extendedError = 0;
  if (!ofn) return Fail(CDERR_INITIALIZATION);
  if (!CheckRecord(ofn->lStructSize, standardSize, size400, ofn->hwndOwner, ofn->Flags, ofn->lpfnHook != nullptr,
                   ofn->lpTemplateName != nullptr || (ofn->Flags & OFN_ENABLETEMPLATEHANDLE), ofn->lpstrFile != nullptr,
                   ofn->nMaxFile))
    return FALSE;
  OpenRequest request;
  request.owner = ofn->hwndOwner;
  request.flags = ofn->Flags;
  request.filterIndex = ofn->nFilterIndex;
  auto parts = FilterStrings(ofn->lpstrFilter);
  for (size_t i = 0; i + 1 < parts.size(); i += 2) request.filters.emplace_back(Wide(parts[i]), Wide(parts[i + 1]));
  request.initialFile = Wide(std::basic_string<Char>(ofn->lpstrFile, BoundedLength(ofn->lpstrFile, ofn->nMaxFile)));
  request.initialDir = Wide(ofn->lpstrInitialDir);
  request.title = Wide(ofn->lpstrTitle);
  request.defaultExt = Wide(ofn->lpstrDefExt);
  OpenAnswer answer;
  if (!RunOpenDialog(request, &answer)) return FALSE;

  std::basic_string<Char> path, folder, beforeExt;
  Narrow(answer.path, &path);
  Narrow(std::u16string_view(answer.path).substr(0, answer.nameOffset), &folder);
  Narrow(std::u16string_view(answer.path).substr(0, answer.extOffset), &beforeExt);
  if (path.size() + 1 > ofn->nMaxFile) {
    // The buffer's first two bytes tell the size needed.
    WORD needed = static_cast<WORD>(path.size() + 1);
    if (ofn->nMaxFile * sizeof(Char) >= sizeof needed) memcpy(ofn->lpstrFile, &needed, sizeof needed);
    return Fail(FNERR_BUFFERTOOSMALL);
  }
  memcpy(ofn->lpstrFile, path.c_str(), (path.size() + 1) * sizeof(Char));
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    std::basic_string<Char> title = path.substr(folder.size()).substr(0, ofn->nMaxFileTitle - 1);
    memcpy(ofn->lpstrFileTitle, title.c_str(), (title.size() + 1) * sizeof(Char));
  }
  ofn->nFileOffset = static_cast<WORD>(folder.size());
  ofn->nFileExtension = static_cast<WORD>(beforeExt.size());
  if (answer.extensionDifferent) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  else ofn->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryW(answer.path.substr(0, answer.nameOffset).c_str());
  return TRUE;
}

}  // namespace

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) {
  return GetOpenFileNameT<OPENFILENAMEW, WCHAR>(ofn, sizeof(OPENFILENAMEW), OPENFILENAME_SIZE_VERSION_400W);
}

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) {
  return GetOpenFileNameT<OPENFILENAMEA, char>(ofn, sizeof(OPENFILENAMEA), OPENFILENAME_SIZE_VERSION_400A);
}
