// The stable text dump of a machine (rvmachine dump): each area adds its section.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace winplat {

// Sections print in order of rank (files 10, registry 20, spooler 30, ...).
void RegisterDumpSection(int rank, std::string name, std::function<void(std::ostream&)> print);
// False when a section could not read all it shows (a damaged registry hive, ...); the
// reasons go to *problems.
bool DumpMachine(std::ostream& out, std::vector<std::string>* problems = nullptr);
// Called by a section while it prints: what it could not read.
void ReportDumpProblem(std::string problem);

}  // namespace winplat
