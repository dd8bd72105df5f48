// A program's own resources, compiled by rv_resources, reached through the null module.
#include <gtest/gtest.h>
#include <win/windows.h>
#include <winplat/modules/resources.h>

#include "machine_fixture.h"
#include "program_ids.h"

namespace {

class ProgramResources : public rvtest::MachineTest {};

TEST_F(ProgramResources, StringsAndDialogsOfTheProgram) {
  WCHAR buffer[64];
  ASSERT_EQ(LoadStringW(nullptr, IDS_PROGRAM_TITLE, buffer, 64), 13);
  EXPECT_EQ(std::u16string(buffer), u"Resource test");
  ASSERT_EQ(LoadStringW(nullptr, IDS_PROGRAM_NOTE, buffer, 64), 2);
  EXPECT_EQ(std::u16string(buffer), u"资源");
  auto dialog = winplat::FindDialogTemplate(nullptr, MAKEINTRESOURCEW(IDD_PROGRAM));
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->extended);
  EXPECT_TRUE(FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_PROGRAM), RT_DIALOG));
}

}  // namespace
