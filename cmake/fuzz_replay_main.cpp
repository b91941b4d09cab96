// Replays a fuzz target's seed corpus through its entry point without libFuzzer: every regular
// file under the folder given, in name order. A seed that breaks an invariant aborts the process,
// which fails the test; an empty or missing folder fails it too, so a moved corpus cannot pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> seeds;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(argv[1], error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) seeds.push_back(it->path());
  }
  if (error || seeds.empty()) {
    std::fprintf(stderr, "no seed files under %s\n", argv[1]);
    return 1;
  }
  std::ranges::sort(seeds);
  for (const auto& seed : seeds) {
    std::ifstream in(seed, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.eof() && in.fail()) {
      std::fprintf(stderr, "cannot read %s\n", seed.c_str());
      return 1;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu seeds from %s\n", seeds.size(), argv[1]);
  return 0;
}
