#include <winplat/process/command_line.h>
#include <winplat/text/text.h>

#include <gtest/gtest.h>

namespace {

using winplat::FromUtf8;
using winplat::ToUtf8;

std::vector<std::string> Utf8(const std::vector<std::u16string>& list) {
  std::vector<std::string> out;
  for (auto& s : list) out.push_back(ToUtf8(s));
  return out;
}

TEST(CommandLine, ProgramCandidatesFollowTheQuotingAndBlankRules) {
  struct Case {
    const char* line;
    std::vector<std::string> candidates;
  } cases[] = {
      {R"("C:\Program Files\RV Test\helper.exe" a b)", {R"(C:\Program Files\RV Test\helper.exe)"}},
      {R"("C:\unterminated path)", {R"(C:\unterminated path)"}},
      {R"(C:\Program Files\a b.exe x)",
       {R"(C:\Program)", R"(C:\Program Files\a)", R"(C:\Program Files\a b.exe)", R"(C:\Program Files\a b.exe x)"}},
      {"  rundll32.exe\tlib.dll,Entry", {"rundll32.exe", "rundll32.exe\tlib.dll,Entry"}},
      {"notepad", {"notepad"}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Utf8(winplat::ProgramCandidates(FromUtf8(c.line))), c.candidates);
  }
}

TEST(CommandLine, SplitFollowsTheRuntimeRules) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {R"(prog a b)", {"prog", "a", "b"}},
      {R"("C:\Program Files\x.exe" "two words" plain)", {R"(C:\Program Files\x.exe)", "two words", "plain"}},
      {R"(C:\dir\prog.exe a\\b "c\"d" e\\"f g" h\\\"i)", {R"(C:\dir\prog.exe)", R"(a\\b)", R"(c"d)", R"(e\f g)", R"(h\"i)"}},
      {R"(p "a""b" "")", {"p", R"(a"b)", ""}},
      {"p \t a\t\tb ", {"p", "a", "b"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Utf8(winplat::SplitCommandLine(FromUtf8(c.line))), c.args);
  }
}

TEST(CommandLine, JoinRoundTripsThroughSplit) {
  const std::vector<std::vector<std::string>> cases = {
      {"prog", "a"},
      {R"(C:\Program Files\x.exe)", "two words", ""},
      {"p", R"(trailing\)", R"(with "quotes")", R"(back\\"slash)", "tab\there"},
  };
  for (const auto& args : cases) {
    std::vector<std::u16string> wide;
    for (auto& a : args) wide.push_back(FromUtf8(a));
    auto line = winplat::JoinCommandLine(wide);
    SCOPED_TRACE(ToUtf8(line));
    EXPECT_EQ(Utf8(winplat::SplitCommandLine(line)), args);
  }
}

}  // namespace
