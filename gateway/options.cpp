/*
 * Turns command-line arguments into Options, or into an error message for the first argument that
 * is wrong. parse_options walks the arguments once, writing over the defaults already in Config;
 * number checks the numeric values, and default_db_path is consulted after the loop if no path was
 * given. The environment is reached through the env function passed in, so the result depends on
 * the arguments of the call alone. usage holds the help text, which repeats flags and defaults by
 * hand and has to be kept in step with the parser.
 */
#include "options.h"

#include <charconv>

namespace orvia::gateway {

namespace {

// Reads a whole decimal number within min and max, both included. The flag name is used for the
// error message.
std::expected<std::int64_t, std::string> number(std::string_view flag, std::string_view text,
                                                std::int64_t min, std::int64_t max) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end check is what refuses "80x",
  // where it stops at the x with value 80. Empty text and numbers too large for 64 bits are
  // reported through ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::unexpected(std::string(flag) + " needs a number from " + std::to_string(min) +
                           " to " + std::to_string(max));
  }
  return value;
}

std::expected<std::filesystem::path, std::string> default_db_path(
    const std::function<const char*(const char*)>& env) {
  const char* data_home = env("XDG_DATA_HOME");
  // An unset, empty or relative XDG_DATA_HOME is passed over in favour of HOME, so the database
  // doesn't land in a place that depends on the working directory.
  if (data_home != nullptr && *data_home == '/') {
    return std::filesystem::path(data_home) / "orvia-gateway" / "gateway.db";
  }
  const char* home = env("HOME");
  if (home == nullptr || *home == '\0') {
    return std::unexpected("set --db, XDG_DATA_HOME or HOME");
  }
  return std::filesystem::path(home) / ".local" / "share" / "orvia-gateway" / "gateway.db";
}

}  // namespace

// The raw string ends at the first closing parenthesis followed directly by a double quote, so the
// help text must not contain that pair.
std::string_view usage() {
  return R"(Usage: orvia-gateway [options]

The local Orvia gateway: sign-in, the studio's API, the browser build and the CDN stand-in.

  --host ADDRESS        address to listen on (default 127.0.0.1)
  --port N              API port (default 47800; 0 picks a free port)
  --browser-port N      port serving the browser build (default 47801)
  --cdn-port N          port serving the CDN stand-in (default 47802)
  --artifact-port N     HTTPS port serving artifact apps (default 47803); its certificate
                        authority is created on first start beside the database
  --db PATH             database file (default $XDG_DATA_HOME/orvia-gateway/gateway.db,
                        else ~/.local/share/orvia-gateway/gateway.db)
  --browser-dir PATH    browser build directory (default dist-browser)
  --cdn-dir PATH        CDN stand-in directory (default dist-cdn)
  --token-ttl SECONDS   session token lifetime (default 3600)
  --token-rate N        chunks per second the scripted assistant streams (default 200)
  --connect-origin URL  origin named in provider connect URLs, such as an https front
                        (default: the API address)
  --test-control        enable the /__test/ routes (loopback hosts only)
  --help                show this text

The scripted assistant answers by the first trigger found in the message text:
  fail         a sentence, then a stream error
  ask me       an ask_human question; name a type (multi, confirm, date, time, user,
               channel, text, form) for that one, else a choice
  pick one     ask_user choice buttons
  remember     a personal memory proposal
  document     a csv document (say pdf or md for those)
  sensitive    jira_create_issue with a forced approval reason
  create       jira_create_issue, a write tool that asks unless allowed
  compare      two read tools in one step
  lookup       a read tool
  cite         prose with cited sources
  think        reasoning, then prose
  long         about 400 tokens of prose
  (other)      Markdown prose
)";
}

std::expected<Options, std::string> parse_options(
    const std::vector<std::string_view>& args, const std::function<const char*(const char*)>& env) {
  Options options;
  bool db_given = false;
  // Later flags overwrite earlier ones, so the last of two --port values wins. --help doesn't stop
  // the loop: a bad argument after it is still an error.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view flag = args[i];
    if (flag == "--help" || flag == "-h") {
      options.help = true;
      continue;
    }
    if (flag == "--test-control") {
      options.config.test_control = true;
      continue;
    }
    // The flags without a value have been dealt with above, so whatever gets here needs one. An
    // unknown flag in last place ends here too, hence the double wording.
    if (i + 1 >= args.size())
      return std::unexpected("unknown option or missing value: " + std::string(flag));
    // Takes the next argument as it stands, even if it looks like a flag: "--db --help" names a
    // database file called --help. The extra increment keeps the loop from reading the value as a
    // flag.
    const std::string_view value = args[++i];
    auto& c = options.config;
    if (flag == "--host") {
      c.host = value;
    } else if (flag == "--port" || flag == "--browser-port" || flag == "--cdn-port" ||
               flag == "--artifact-port") {
      // Zero is allowed so that the system can pick a free port; the upper bound also makes the
      // cast to int below lossless.
      auto port = number(flag, value, 0, 65535);
      if (!port) return std::unexpected(port.error());
      (flag == "--port"           ? c.port
       : flag == "--browser-port" ? c.browser_port
       : flag == "--cdn-port"     ? c.cdn_port
                                  : c.artifact_port) = static_cast<int>(*port);
    } else if (flag == "--token-rate") {
      auto rate = number(flag, value, 1, 100000);
      if (!rate) return std::unexpected(rate.error());
      c.token_rate = static_cast<double>(*rate);
    } else if (flag == "--token-ttl") {
      // The upper bound is one year, 31536000 seconds.
      auto ttl = number(flag, value, 1, 365LL * 24 * 3600);
      if (!ttl) return std::unexpected(ttl.error());
      c.token_ttl_seconds = *ttl;
    } else if (flag == "--db") {
      c.db_path = value;
      db_given = true;
    } else if (flag == "--browser-dir") {
      c.browser_dir = value;
    } else if (flag == "--cdn-dir") {
      c.cdn_dir = value;
    } else if (flag == "--connect-origin") {
      if (!value.starts_with("https://") && !value.starts_with("http://")) {
        return std::unexpected("--connect-origin needs an http or https origin");
      }
      c.connect_origin = std::string(value);
      while (c.connect_origin.ends_with('/')) c.connect_origin.pop_back();
    } else {
      return std::unexpected("unknown option: " + std::string(flag));
    }
  }
  // Looked up late and only when needed, so --help and an explicit --db work in an environment
  // with neither XDG_DATA_HOME nor HOME.
  if (!db_given && !options.help) {
    auto path = default_db_path(env);
    if (!path) return std::unexpected(path.error());
    options.config.db_path = *path;
  }
  return options;
}

}  // namespace orvia::gateway
