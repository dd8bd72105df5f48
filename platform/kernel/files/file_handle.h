// An open file: one host descriptor per handle, so each handle keeps its own file pointer.
#pragma once

#include <winplat/machine/kernel_object.h>

#include <filesystem>
#include <memory>
#include <mutex>

namespace winplat::files {

class FileObject final : public KernelObject {
 public:
  ~FileObject() override;
  HandleKind Kind() const override { return HandleKind::File; }
  void Closed(uint32_t id) override;

  std::mutex lock;
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
  bool isFolder = false;
  bool deleteOnClose = false;
  std::filesystem::path root;  // the machine the file was opened on
};

// The open file a handle names; null with ERROR_INVALID_HANDLE for anything else.
std::shared_ptr<FileObject> LookupFile(const void* handle);

}  // namespace winplat::files
