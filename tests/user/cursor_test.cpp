// The system's cursors: one shared handle per id, none for other names.
#include "user_fixture.h"

using namespace usertest;

namespace {

// The shared user fixture with nothing added.
class Cursors : public UserTest {};

TEST_F(Cursors, SystemCursorsAreSharedAndOthersAreNotFound) {
  HCURSOR starting = LoadCursorA(nullptr, IDC_APPSTARTING);
  ASSERT_NE(starting, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_APPSTARTING), starting);
  // The W form given the same id must return the same shared handle.
  EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_APPSTARTING)), starting);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), starting);
  // Each of the numeric ids and the string name "MYCURSOR" is expected to fail.
  for (LPCSTR name : {reinterpret_cast<LPCSTR>(1), reinterpret_cast<LPCSTR>(32647), "MYCURSOR"}) {
    // Cleared first, so the code checked below comes from this call.
    SetLastError(0);
    EXPECT_EQ(LoadCursorA(nullptr, name), nullptr);
    EXPECT_EQ(GetLastError(), 1814u);  // ERROR_RESOURCE_NAME_NOT_FOUND
  }
  // The executable's own instance is expected to find no IDC_ARROW; system cursors come only with
  // a null instance.
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_ARROW), nullptr);
}

}  // namespace
