// Windows command lines: how CreateProcess finds the program in one, how a C runtime splits
// one into arguments, and how arguments are joined into one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace winplat {

// The program names CreateProcess tries for a command line without an application name, in
// order: the quoted first token; or, unquoted, the first token, then the first two joined by
// the blanks between them, and so on ("C:\Program Files\a b.exe x" tries "C:\Program",
// "C:\Program Files\a", "C:\Program Files\a b.exe", "C:\Program Files\a b.exe x").
std::vector<std::u16string> ProgramCandidates(std::u16string_view commandLine);

// Arguments as the C runtime splits them: blanks separate, quotes group, 2n backslashes
// before a quote give n and the quote counts, 2n+1 give n and a literal quote, "" inside
// quotes is a literal quote. The first argument (the program) ends at its closing quote or
// the first blank and keeps its backslashes as they are.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// What WinMain receives of a command line: the text after the program's name (quoted or up
// to the first blank) and the blanks that follow it.
const char* CommandLineTail(const char* commandLine);

// The reverse: a command line that SplitCommandLine turns back into `args`.
std::u16string JoinCommandLine(const std::vector<std::u16string>& args);

}  // namespace winplat
