// Turns the front-end output and the deployment settings into C++ sources: the settings as
// constants, the brotli-compressed asset table and the content-security policy.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "asset_bundle.hpp"
#include "content_policy.hpp"
#include "deployment_file.hpp"
#include "generated_sources.hpp"

namespace {

namespace fs = std::filesystem;
namespace embedder = orvia::asset_embedder;

constexpr std::string_view kUsage =
    "usage: orvia-asset-embedder --assets <dir> --settings <file> --out-dir <dir> "
    "[--update-public-key <file>]";

// Returns the exit status, so main can report and stop in one statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "orvia-asset-embedder: %s\n", message.c_str());
  return 1;
}

// The whole file, or nothing when it cannot be read.
std::string read_text(const std::string& path) {
  // Binary mode keeps line endings as they are; the key file's exact bytes go into the base64
  // setting, so a translated newline would change it.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return in ? text.str() : std::string();
}

// Writes beside the target and renames, so a failed run never leaves a half-written source
// that the build would take as up to date.
bool write_file(const fs::path& target, const std::string& content) {
  const fs::path temporary = target.string() + ".tmp";
  {
    // The inner block closes the stream before the rename, which some platforms refuse for an open
    // file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing brings out write errors such as a full disk while the old target is still in place;
    // a failed open is caught here as well.
    if (!out.flush()) return false;
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string, std::less<>> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  const bool key_given = options.contains("--update-public-key");
  // Three pairs plus the program name make 7 arguments, four pairs make 9. With the exact count
  // and every required name present, there is no room for an unknown option, a repeated one or a
  // name without its value.
  if (argc != (key_given ? 9 : 7) || !options.contains("--assets") ||
      !options.contains("--settings") || !options.contains("--out-dir")) {
    return fail(std::string(kUsage));
  }

  const std::string settings_text = read_text(options["--settings"]);
  if (settings_text.empty()) return fail("cannot read settings " + options["--settings"]);
  // Stays empty without --update-public-key, in which case read_deployment refuses settings whose
  // key is "generate".
  std::string generated_key;
  if (key_given) {
    const std::string key_file = read_text(options["--update-public-key"]);
    if (key_file.empty())
      return fail("cannot read the update key " + options["--update-public-key"]);
    generated_key = embedder::public_key_setting(key_file);
  }
  const auto deployment = embedder::read_deployment(settings_text, generated_key);
  if (!deployment) return fail(options["--settings"] + ": " + deployment.error());

  const auto bundle = embedder::bundle_directory(options["--assets"]);
  if (!bundle) return fail(bundle.error());

  // Needs both earlier results: the origins from the settings and the hashes of the inline scripts
  // found in the bundle.
  const std::string policy =
      embedder::build_policy(embedder::policy_sources(*deployment, bundle->script_hashes));

  const fs::path out_dir = options["--out-dir"];
  std::error_code error;
  // The error is not checked here, because a directory that could not be made shows up as a failed
  // write below.
  fs::create_directories(out_dir, error);
  // The files are replaced one after the other, so a failure on the second leaves the first
  // already updated.
  if (!write_file(out_dir / "deployment_settings.cpp", embedder::deployment_source(*deployment)) ||
      !write_file(out_dir / "asset_table.cpp", embedder::asset_table_source(*bundle, policy))) {
    return fail("cannot write the generated sources into " + out_dir.string());
  }
  std::printf("orvia-asset-embedder: %zu assets in %zu blobs, %zu inline script hashes\n",
              bundle->entries.size(), bundle->blobs.size(), bundle->script_hashes.size());
  return 0;
}
