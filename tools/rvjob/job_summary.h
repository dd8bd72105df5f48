#pragma once
// The readable account of a checked job that `rvjob check` prints.

#include <optional>
#include <string>

#include "rvjob/job_stream.h"

namespace rvjob {

// With a fault, the account ends where the walk stopped and counts the whole pages before it.
std::string SummarizeJob(const Job& job, const std::optional<Fault>& fault = std::nullopt);
std::string DescribeFault(const Fault& fault);

}  // namespace rvjob
