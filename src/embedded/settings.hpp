#pragma once

#include <array>
#include <string_view>

namespace orvia::config {

struct Identity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view description;
  std::array<std::string_view, 5> icons;
  std::string_view frontend_dist;         // relative to the native project folder
  std::string_view development_frontend;  // served instead of the table in development builds
};

struct LogicalPosition {
  int x;
  int y;
};

// macOS window material behind the web view; the Linux backend ignores it.
struct WindowEffects {
  std::string_view material;
  std::string_view state;
  int radius;
};

struct MainWindow {
  std::string_view label;
  std::string_view url;
  std::string_view title;
  int width;
  int height;
  // macOS-only values, kept as data for a macOS backend.
  std::string_view title_bar_style;
  bool hidden_title;
  LogicalPosition traffic_light_position;
  WindowEffects effects;
};

// Deployment values of config/settings.<profile>.json, turned into constants at build time.
struct Deployment {
  std::string_view profile;
  std::string_view app_origin;
  std::string_view app_scheme;
  std::string_view app_host;
  std::string_view gateway_url;
  std::string_view development_gateway_url;
  std::string_view cdn_origin;
  std::string_view development_cdn_origin;
  std::string_view hosted_apps_origin;
  // The local gateway's test authority file, relative to the user data folder, trusted for the
  // hosted-apps origin only; empty in a profile that trusts the system's roots alone.
  std::string_view hosted_apps_test_authority;
  std::string_view update_feed_url;
  // Base64 of the update-signing tool's public-key file; empty when the profile has none yet,
  // in which case no update can verify.
  std::string_view update_public_key;
  std::array<std::string_view, 2> ingest_endpoints;
};

struct Settings {
  Identity identity;
  MainWindow main_window;
  Deployment deployment;

  // Production first, then development.
  std::array<std::string_view, 2> allowed_gateways() const {
    return {deployment.gateway_url, deployment.development_gateway_url};
  }
  // Each allowed gateway + "/v1/telemetry/client", in the same order.
  std::array<std::string_view, 2> allowed_ingest_endpoints() const {
    return deployment.ingest_endpoints;
  }
};

const Settings& settings();

namespace generated {
// Defined by the code the asset embedder writes from the settings file.
const Deployment& deployment();
}  // namespace generated

}  // namespace orvia::config
