// The application's private documents folder: whole-file reads and atomic whole-file writes
// (a temporary file in the same folder, flushed, then renamed over the old one, so a failure
// half-way leaves the old file complete).
#pragma once

#include <optional>
#include <string>

namespace engine {

class Documents {
 public:
  // An empty folder means SDL's preference folder of the product's own application name, so
  // that no product ever reads or writes another's files.
  explicit Documents(std::string folder, const std::string& organisation = "Vemmo",
                     const std::string& application = "Zolvane");
  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const;

  std::optional<std::string> read(const std::string& name) const;
  // False (and the old file untouched) when any step fails.
  bool writeAtomic(const std::string& name, const std::string& contents) const;
  bool exists(const std::string& name) const;
  bool remove(const std::string& name) const;

  // Test hook: when set, writes fail after this many bytes, as a full disk would.
  std::optional<size_t> failWritesAfterBytes;

 private:
  std::string folder_;
};

}  // namespace engine
