#include "engine/platform/outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

namespace engine {

void Outbox::append(const std::string& plugin, const std::string& call, nlohmann::json args) {
  if (!args.is_array()) args = nlohmann::json::array({std::move(args)});
  nlohmann::json line = {{"plugin", plugin}, {"call", call}, {"args", std::move(args)}};
  // Invalid UTF-8 in a text is replaced rather than thrown about.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  // Appended to a regular file only: a link in its place is not followed, a FIFO not waited on.
  const std::string path = documents_.path(kFileName);
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    ++failedWrites_;
    return;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 || done < text.size()) ++failedWrites_;
}

std::vector<nlohmann::json> Outbox::readAll(const Documents& documents) {
  std::vector<nlohmann::json> lines;
  auto text = documents.read(kFileName);
  if (!text) return lines;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) lines.push_back(std::move(j));
  }
  return lines;
}

std::string Outbox::redact(const std::string& secret) { return "<secret:" + std::to_string(secret.size()) + ">"; }

}  // namespace engine
