/*
 * Checks how the loader of the test machine finds, attaches, counts and unloads libraries, how its
 * failures set the last error, how exports and system libraries resolve, and how GetModuleFileName
 * cuts names to a buffer. Each test places a fresh copy of a built library under a Windows path
 * with the fixture's installer. It then reads EntryCalls to see which entry-point reasons ran, and
 * IsFileInUse to see whether the host file is still held. Handles pushed onto loaded_ are freed at
 * tear-down, so a test that has already dropped the last reference itself clears loaded_ first.
 */
#include <winplat/files/file_in_use.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/handles.h>
#include <winplat/machine/machine.h>
#include <winplat/modules/module_exports.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <cstring>
#include <fstream>

#include "module_fixture.h"

namespace modtest {
namespace {

using LoaderTest = ModuleTest;

// Counts only TestLib's calls with the given reason; each match adds 1 through the bool, so calls
// from other libraries such as FailInit never count.
int Count(DWORD reason) {
  int n = 0;
  for (auto& call : EntryCalls()) n += call.library == "TestLib" && call.reason == reason;
  return n;
}

TEST_F(LoaderTest, ReferenceCountsDecideAttachAndDetach) {
  const std::u16string path = u"C:\\Program Files\\Hadrel\\TestLib.dll";
  auto host = InstallTestLib(path);
  HMODULE first = LoadLibraryW(path.c_str());
  ASSERT_TRUE(first) << GetLastError();
  // Exactly one call proves the attach ran inside LoadLibraryW itself, with reserved null as for a
  // dynamic load.
  ASSERT_EQ(EntryCalls().size(), 1u);
  EXPECT_EQ(EntryCalls()[0].reason, static_cast<DWORD>(DLL_PROCESS_ATTACH));
  EXPECT_EQ(EntryCalls()[0].module, first);
  EXPECT_EQ(EntryCalls()[0].reserved, nullptr);
  EXPECT_TRUE(winplat::IsFileInUse(host));

  // Another spelling of the same file is the same module, and attaches nothing more.
  HMODULE second = LoadLibraryA("c:\\program files\\HADREL\\testlib.DLL");
  // The loader compares paths without regard to case, so this returns the same handle and raises
  // its reference count to 2.
  EXPECT_EQ(second, first);
  EXPECT_EQ(Count(DLL_PROCESS_ATTACH), 1);

  auto self = reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(first, "SelfHandle"));
  ASSERT_TRUE(self);
  EXPECT_EQ(self(), first);

  // Two loads took two references: the first free drops the count to 1 with no detach, and the
  // second drops it to 0 and detaches.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Count(DLL_PROCESS_DETACH), 0);
  EXPECT_TRUE(FreeLibrary(first));
  ASSERT_EQ(Count(DLL_PROCESS_DETACH), 1);
  EXPECT_EQ(EntryCalls().back().reserved, nullptr);
  EXPECT_FALSE(winplat::IsFileInUse(host));

  // A new load attaches again under a new handle; the old one stays dead.
  HMODULE third = LoadLibraryW(path.c_str());
  ASSERT_TRUE(third);
  // Only this handle still holds a reference, so only it goes to tear-down; the first two were
  // freed above.
  loaded_.push_back(third);
  EXPECT_NE(third, first);
  EXPECT_EQ(Count(DLL_PROCESS_ATTACH), 2);
}

TEST_F(LoaderTest, StaleAndForeignHandlesFailWithInvalidHandle) {
  // The comma operator installs the copy first and then passes the path to LoadLibraryW.
  HMODULE stale = LoadLibraryW((InstallTestLib(u"C:\\Lib\\TestLib.dll"), u"C:\\Lib\\TestLib.dll"));
  ASSERT_TRUE(stale);
  ASSERT_TRUE(FreeLibrary(stale));
  // An event-kind object gives a handle that exists in the handle table but is of the wrong kind
  // for a module.
  struct Other : winplat::HandleObject {
    winplat::HandleKind Kind() const override { return winplat::HandleKind::Event; }
  };
  auto foreign = winplat::AddHandle<HMODULE>(std::make_shared<Other>());
  // A freed handle, one of another kind and one never issued: each module call must fail with
  // ERROR_INVALID_HANDLE and change nothing.
  for (HMODULE bad : {stale, foreign, winplat::MakeHandle<HMODULE>(0x7FFF0000)}) {
    SCOPED_TRACE(winplat::HandleId(bad));
    WCHAR name[MAX_PATH];
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(GetProcAddress(bad, "Add"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(bad, name, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(DisableThreadLibraryCalls(bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(FindResourceW(bad, MAKEINTRESOURCE(1), RT_RCDATA));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  // Still only the single detach from the earlier FreeLibrary, so none of the bad handles detached
  // anything.
  EXPECT_EQ(Count(DLL_PROCESS_DETACH), 1);
}

TEST_F(LoaderTest, BareNamesFollowTheWindowsSearchOrder) {
  const auto& machine = winplat::Machine();
  winplat::test::SetProgramPath(u"C:\\Media\\Setup.exe");
  winplat::SetCurrentWinDirectory(u"C:\\Work");
  // The expected search order is program folder, system folder, Windows folder, then current
  // folder. Each pass must find the first copy still present, and that copy is deleted before the
  // next pass.
  const std::u16string folders[] = {u"C:\\Media", machine.systemDir, machine.windowsDir, u"C:\\Work"};
  for (auto& folder : folders) InstallTestLib(folder + u"\\TestLib.dll");
  for (auto& folder : folders) {
    SCOPED_TRACE(Narrow(folder));
    // No extension: ".dll" is added.
    HMODULE module = LoadLibraryW(u"testlib");
    ASSERT_TRUE(module) << GetLastError();
    EXPECT_TRUE(winplat::EqualsNoCase(ModuleFileName(module), folder + u"\\TestLib.dll"))
        << Narrow(ModuleFileName(module));
    // Freed before its file is removed, so the next bare-name load has to go on to the next
    // folder.
    ASSERT_TRUE(FreeLibrary(module));
    std::filesystem::remove(Host(folder + u"\\TestLib.dll"));
  }
  SetLastError(0);
  // With every copy gone the bare name is found nowhere and fails with ERROR_MOD_NOT_FOUND.
  EXPECT_FALSE(LoadLibraryW(u"TestLib.dll"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(LoaderTest, BareNameOfALoadedLibraryIsThatLibraryWhereverItCameFrom) {
  winplat::test::SetProgramPath(u"C:\\Media\\Setup.exe");
  InstallTestLib(u"C:\\Media\\TestLib.dll");
  HMODULE elsewhere = LoadTestLib(u"C:\\Other\\TestLib.dll");
  HMODULE byName = LoadLibraryA("TESTLIB.DLL");
  // The name matches the already loaded module from C:\Other, even though a copy in the program
  // folder would come first in the search order.
  ASSERT_EQ(byName, elsewhere);
  // The second load took a second reference, so both handles go to tear-down.
  loaded_.push_back(byName);
  EXPECT_EQ(GetModuleHandleA("testlib"), elsewhere);
  // The second load reused the module, so there is still just one attach.
  EXPECT_EQ(Count(DLL_PROCESS_ATTACH), 1);
}

TEST_F(LoaderTest, MissingAndUnloadableLibrariesFailCleanly) {
  InstallTestLib(u"C:\\Lib\\TestLib.dll");
  // A file that is not an executable gives ERROR_BAD_EXE_FORMAT, while a folder named like a
  // library counts as not found.
  std::ofstream(Host(u"C:\\Lib\\Text.dll")) << "not a library";
  std::filesystem::create_directories(Host(u"C:\\Lib\\Folder.dll"));
  struct Case {
    const char16_t* name;
    DWORD flags;
    const char16_t* missing;
    DWORD error;
  } cases[] = {
      {u"Nothing.dll", 0, nullptr, ERROR_MOD_NOT_FOUND},
      {u"C:\\Lib\\Nothing.dll", 0, nullptr, ERROR_MOD_NOT_FOUND},
      {u"C:\\NoFolder\\TestLib.dll", 0, nullptr, ERROR_MOD_NOT_FOUND},
      {u"C:\\Lib\\Folder.dll", 0, nullptr, ERROR_MOD_NOT_FOUND},
      {u"", 0, nullptr, ERROR_MOD_NOT_FOUND},
      {u"C:\\Lib\\Text.dll", 0, nullptr, ERROR_BAD_EXE_FORMAT},
      {u"C:\\Lib\\TestLib.dll", 0, u"testlib.dll", ERROR_MOD_NOT_FOUND},
      {u"winspool.drv", 0, u"WINSPOOL.DRV", ERROR_MOD_NOT_FOUND},
      {u"C:\\Lib\\TestLib.dll", 0x80000000, nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    // Marking a name missing makes the load fail and makes GetModuleHandleW fail for that name
    // too. Clearing the mark lets the same load succeed again, and its handle goes to tear-down.
    if (c.missing) winplat::test::SetModuleMissing(c.missing, true);
    SetLastError(0);
    EXPECT_FALSE(LoadLibraryExW(c.name, nullptr, c.flags));
    EXPECT_EQ(GetLastError(), c.error);
    if (c.missing) {
      EXPECT_FALSE(GetModuleHandleW(c.missing));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
      winplat::test::SetModuleMissing(c.missing, false);
      HMODULE back = LoadLibraryW(c.name);
      EXPECT_TRUE(back);
      loaded_.push_back(back);
    }
  }
  // A null name and a non-null second argument to LoadLibraryExW are both rejected with
  // ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(LoadLibraryW(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(LoadLibraryExW(u"TestLib.dll", INVALID_HANDLE_VALUE, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(LoaderTest, AFailedAttachDetachesAndUnloads) {
  auto host = Install(FAIL_LIB, u"C:\\Lib\\FailInit.dll");
  // Both attempts must fail with ERROR_DLL_INIT_FAILED; a module left loaded by the first would
  // turn the second into a plain reference with no attach.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SetLastError(0);
    EXPECT_FALSE(LoadLibraryW(u"C:\\Lib\\FailInit.dll"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  }
  // Attach then detach, each time: the library really went away in between.
  ASSERT_EQ(EntryCalls().size(), 4u);
  // Even indices must be attaches and odd ones detaches, giving attach, detach, attach, detach.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(EntryCalls()[i].reason, DWORD(i % 2 ? DLL_PROCESS_DETACH : DLL_PROCESS_ATTACH));
  EXPECT_FALSE(winplat::IsFileInUse(host));
  EXPECT_FALSE(GetModuleHandleW(u"FailInit.dll"));
}

TEST_F(LoaderTest, ExportsByNameAliasAndOrdinalComeOnlyFromTheLibraryItself) {
  HMODULE module = LoadTestLib();
  ASSERT_TRUE(module);
  // Add is found by name, its decorated alias by exact spelling, and ordinal 5 by number.
  auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(module, "Add"));
  ASSERT_TRUE(add);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_TRUE(GetProcAddress(module, "_SelfDel@16"));
  auto five = reinterpret_cast<int (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(5)));
  ASSERT_TRUE(five);
  EXPECT_EQ(five(), 5);
  // Not exported, differently cased, or an export of a library it depends on.
  for (LPCSTR absent : {static_cast<LPCSTR>(MAKEINTRESOURCEA(6)), static_cast<LPCSTR>("add"), static_cast<LPCSTR>("GetLastError"),
                        static_cast<LPCSTR>("_SelfDel"), static_cast<LPCSTR>(""), static_cast<LPCSTR>(nullptr)}) {
    // Each name is cleared before its lookup, so every miss has to set ERROR_PROC_NOT_FOUND
    // itself.
    SetLastError(0);
    EXPECT_FALSE(GetProcAddress(module, absent));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
}

// Registered below under ordinal 202 of winspool.drv; returning the same number lets the call show
// the address came from that registration.
int WINAPI SetDefaultStandIn() { return 202; }

TEST_F(LoaderTest, SystemLibrariesArePresentAndCarryRegisteredOrdinals) {
  HMODULE kernel = GetModuleHandleA("KERNEL32");
  ASSERT_TRUE(kernel);
  // kernel32 is loaded from the start, so loading it by file name, or by the system folder's full
  // path, returns the handle already held.
  EXPECT_EQ(LoadLibraryA("kernel32.dll"), kernel);
  EXPECT_EQ(GetModuleHandleW((winplat::Machine().systemDir + u"\\kernel32.dll").c_str()), kernel);
  EXPECT_EQ(ModuleFileName(kernel), winplat::Machine().systemDir + u"\\kernel32.dll");
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "GetLastError")), reinterpret_cast<void*>(&GetLastError));
  // Freeing kernel32 reports success but leaves it loaded under the same handle.
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_EQ(GetModuleHandleA("kernel32.dll"), kernel);

  // The export is added to winspool.drv alone, so kernel32 still has nothing at ordinal 202.
  winplat::AddSystemExport(u"winspool.drv", nullptr, 202, reinterpret_cast<FARPROC>(&SetDefaultStandIn));
  HMODULE spool = LoadLibraryA("WINSPOOL.DRV");
  ASSERT_TRUE(spool);
  auto proc = reinterpret_cast<int(WINAPI*)()>(GetProcAddress(spool, MAKEINTRESOURCEA(202)));
  ASSERT_TRUE(proc);
  EXPECT_EQ(proc(), 202);
  EXPECT_FALSE(GetProcAddress(kernel, MAKEINTRESOURCEA(202)));
}

TEST_F(LoaderTest, ModuleHandlesByNameAddNoReference) {
  winplat::test::SetProgramPath(u"C:\\Media\\Setup.exe");
  HMODULE module = LoadTestLib(u"C:\\Lib\\TestLib.dll");
  ASSERT_TRUE(module);
  // Both the base name and a differently cased full path match, but the same base name in another
  // folder does not.
  EXPECT_EQ(GetModuleHandleW(u"TestLib.dll"), module);
  EXPECT_EQ(GetModuleHandleW(u"C:\\LIB\\testlib.dll"), module);
  SetLastError(0);
  EXPECT_FALSE(GetModuleHandleW(u"C:\\Other\\TestLib.dll"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(GetModuleHandleW(u"NotLoaded.dll"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // A null name gives the program's own module, which can also be found by its base name.
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_TRUE(program);
  EXPECT_EQ(GetModuleHandleA("setup.exe"), program);
  EXPECT_EQ(ModuleFileName(nullptr), u"C:\\Media\\Setup.exe");
  EXPECT_EQ(ModuleFileName(program), u"C:\\Media\\Setup.exe");

  // GetModuleHandleW took no references, so this single free drops the last one; loaded_ is
  // cleared so tear-down does not free it again.
  FreeLibrary(module);
  loaded_.clear();
  EXPECT_EQ(Count(DLL_PROCESS_DETACH), 1);
  EXPECT_FALSE(GetModuleHandleW(u"TestLib.dll"));
}

// With relative set, size, result and kept are added to the path's length; otherwise they are
// absolute.
struct CutCase {
  const char* os;
  DWORD size;        // relative to the path's length when `relative`
  bool relative;
  DWORD result;      // likewise
  size_t kept;       // characters left in the buffer, likewise
  DWORD error;       // last error afterwards (0: untouched)
};

class FileNameCutTest : public ModuleTest, public ::testing::WithParamInterface<CutCase> {
 protected:
  std::string Os() const override { return GetParam().os; }
};

TEST_P(FileNameCutTest, CutsToTheBufferAndTerminates) {
  const auto& c = GetParam();
  winplat::test::SetProgramPath(u"C:\\Program Files\\Hadrel\\中文\\RV44Ins.exe");
  const std::u16string wide = u"C:\\Program Files\\Hadrel\\中文\\RV44Ins.exe";
  const DWORD length = static_cast<DWORD>(wide.size());
  // The path is 38 characters. The relative case {1, true, 0, 0} gives size 39, result 38 and the
  // whole path kept. The relative case {0, true, 0, -1} gives size 38, result 38 and 37 characters
  // kept plus the terminator.
  DWORD size = c.relative ? length + c.size : c.size;
  DWORD expect = c.relative ? length + c.result : c.result;
  size_t kept = c.relative ? length + c.kept : c.kept;

  // One extra slot past size is filled with '#' to catch any write beyond the buffer the call was
  // given.
  std::vector<WCHAR> buffer(size + 1, u'#');
  // This value in the last error shows that XP leaves the error untouched on a cut, while Vista
  // sets ERROR_INSUFFICIENT_BUFFER.
  SetLastError(12345);
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), size), expect);
  EXPECT_EQ(GetLastError(), c.error ? c.error : 12345u);
  // With size 0 nothing is written, so there is no string to compare.
  if (size) {
    EXPECT_EQ(std::u16string(buffer.data()), wide.substr(0, kept));
  }
  EXPECT_EQ(buffer[size], u'#');  // nothing written past the buffer
}

INSTANTIATE_TEST_SUITE_P(Versions, FileNameCutTest,
                         ::testing::Values(CutCase{"xp", 1, true, 0, 0, 0},
                                           CutCase{"xp", 0, true, 0, size_t(-1), 0},
                                           CutCase{"xp", 1, false, 1, 0, 0},
                                           CutCase{"xp", 0, false, 0, 0, 0},
                                           CutCase{"vista", 1, true, 0, 0, 0},
                                           CutCase{"vista", 0, true, 0, size_t(-1), ERROR_INSUFFICIENT_BUFFER},
                                           CutCase{"vista", 1, false, 1, 0, ERROR_INSUFFICIENT_BUFFER},
                                           CutCase{"vista", 0, false, 0, 0, ERROR_INSUFFICIENT_BUFFER}));

TEST_F(LoaderTest, AnsiFileNameIsCutBetweenCharacters) {
  winplat::test::SetProgramPath(u"C:\\中文\\a.exe");  // "C:\" then two double-byte characters
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // The path is 3 single bytes, then two characters of two bytes each. With 5 bytes the first
  // character and a terminator would need 6, so only "C:\" fits, and the result equals the size.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 5), 5u);
  EXPECT_STREQ(buffer, "C:\\");
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 6), 6u);
  EXPECT_STREQ(buffer, "C:\\\xD6\xD0");
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 7), 7u);  // 6 bytes would split the second character
  EXPECT_STREQ(buffer, "C:\\\xD6\xD0");
  // With room to spare the result is the full length, 13 bytes without the terminator: 3, then 4
  // for the two characters, then 6.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 13u);
  EXPECT_STREQ(buffer, "C:\\\xD6\xD0\xCE\xC4\\a.exe");
}

TEST_F(LoaderTest, DataFileLoadsRunNoEntryUntilARealLoad) {
  InstallTestLib(u"C:\\Lib\\TestLib.dll");
  // A data-file load maps the file for its resources but calls no entry point.
  HMODULE data = LoadLibraryExW(u"C:\\Lib\\TestLib.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(data);
  loaded_.push_back(data);
  EXPECT_TRUE(EntryCalls().empty());
  EXPECT_TRUE(FindResourceW(data, MAKEINTRESOURCE(1), RT_RCDATA));

  // DONT_RESOLVE_DLL_REFERENCES also skips the entry point; each of the three handles is kept for
  // tear-down.
  HMODULE real = LoadLibraryExW(u"C:\\Lib\\TestLib.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
  loaded_.push_back(real);
  EXPECT_TRUE(EntryCalls().empty());
  real = LoadLibraryW(u"C:\\Lib\\TestLib.dll");
  loaded_.push_back(real);
  // The full load reuses the data-file module and runs its one attach only now.
  EXPECT_EQ(real, data);
  EXPECT_EQ(Count(DLL_PROCESS_ATTACH), 1);
}

TEST_F(LoaderTest, ALibraryThatFreesItselfKeepsRunning) {
  HMODULE module = LoadTestLib();
  ASSERT_TRUE(module);
  // FreeSelf drops the only reference itself, so nothing is left for tear-down to free.
  loaded_.clear();
  auto freeSelf = reinterpret_cast<BOOL (*)()>(GetProcAddress(module, "FreeSelf"));
  ASSERT_TRUE(freeSelf);
  EXPECT_TRUE(freeSelf());
  EXPECT_EQ(Count(DLL_PROCESS_DETACH), 1);
  EXPECT_FALSE(GetModuleHandleW(u"TestLib.dll"));
  // Its file is free for deletion, as the self-erasing library needs.
  EXPECT_FALSE(winplat::IsFileInUse(Host(u"C:\\Program Files\\Hadrel\\TestLib.dll")));
}

TEST_F(LoaderTest, ProcessExitDetachesLoadedLibraries) {
  InstallTestLib(u"C:\\Lib\\TestLib.dll");
  // In the child process, loading without freeing leaves the detach to process exit.
  // DLL_PROCESS_DETACH is 0, and a non-null reserved marks a detach caused by the process ending.
  EXPECT_EXIT(
      {
        PrintEntryCalls(true);
        LoadLibraryW(u"C:\\Lib\\TestLib.dll");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "TestLib reason=0 reserved=set");
}

// Unloading needs no room: on a full disk the freed library's file is no longer in use and
// can be deleted, while another file in use stays so.
TEST_F(LoaderTest, ALibraryFreedOnAFullDiskCanBeDeleted) {
  const std::u16string path = u"C:\\Lib\\TestLib.dll";
  auto host = InstallTestLib(path);
  auto otherHost = InstallTestLib(u"C:\\Lib\\Other.dll");
  winplat::MarkFileInUse(otherHost);
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_TRUE(module) << GetLastError();
  // A disk budget of zero leaves no room for writes, yet the free and the delete must still
  // succeed.
  winplat::SetDiskBudget(0);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(winplat::IsFileInUse(host));
  EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError();
  EXPECT_FALSE(std::filesystem::exists(host));
  EXPECT_TRUE(winplat::IsFileInUse(otherHost));
  // Both settings are undone so later tests see neither the budget nor the in-use mark.
  winplat::SetDiskBudget(-1);
  winplat::UnmarkFileInUse(otherHost);
}

}  // namespace
}  // namespace modtest
