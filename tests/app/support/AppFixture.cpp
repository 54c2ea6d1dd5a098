#include "AppFixture.h"

#include <unistd.h>

#include <atomic>

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path = std::filesystem::temp_directory_path() /
         ("dpv-app-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void WriteSample(const std::string& path, const std::vector<std::string>& keys) {
  Datapack dp(false);
  for (size_t i = 0; i < keys.size(); i++) dp.AddInt32(keys[i], int32_t(i));
  if (!dp.Save(path)) throw std::runtime_error("cannot write " + path);
}
