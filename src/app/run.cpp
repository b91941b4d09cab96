/*
 * Runs the desktop program from start to exit: it creates the window shell, sets up services and
 * commands, unpacks the embedded content and then hands its hooks to the shell's event loop.
 * During the loop, calls arriving through on_call go to route_call, and asset requests go to
 * serve. Hooks and commands capture locals of run by reference, so those must outlive every use of
 * them. After the loop the HTTP client and the runtime are shut down, and the process either
 * returns its status or replaces itself with the program at the path found at start-up.
 */
#include "app/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/menu.hpp"
#include "bridge/router.hpp"
#include "bridge/services/page_services.hpp"
#include "bridge/services/updater_service.hpp"
#include "embedded/answer.hpp"
#include "embedded/context.hpp"
#include "embedded/permissions.hpp"
#include "embedded/settings.hpp"
#include "login/desktop_login.hpp"
#include "process/engine_environment.hpp"
#include "runtime/runtime.hpp"
#include "shell/window_shell.hpp"
#include "telemetry/commands.hpp"
#include "updater/check.hpp"
#include "updater/install.hpp"

namespace orvia {
namespace {

// The exit status when the embedded content cannot be unpacked.
constexpr int kStartupFailure = 101;
constexpr std::string_view kUpdatePlatform = "linux-x86_64";
constexpr const char* kRunningProgram = "/proc/self/exe";
// 8 MiB, or 8,388,608 bytes, set explicitly so that the size does not depend on the default for
// new threads.
constexpr std::size_t kMaterialiseStackBytes = 8 * 1024 * 1024;

using Materialised = std::expected<embedded::Context, std::string>;

// Materialising decompresses and checks the asset table; it gets a large stack of its own.
Materialised materialise_on_own_thread() {
  // A placeholder error, which the thread replaces with the context or with the text of its own
  // failure.
  Materialised result = std::unexpected("the embedded context was not materialised");
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kMaterialiseStackBytes);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto& out = *static_cast<Materialised*>(data);
        // An exception that left the thread's start function would end the whole process, so it is
        // turned into an error value.
        try {
          out = embedded::materialise();
        } catch (const std::exception& error) {
          out = std::unexpected(error.what());
        }
        return nullptr;
      },
      &result);
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    // pthread_create returns its error number instead of setting errno, so strerror gets the
    // returned value.
    return std::unexpected(std::string("cannot start a thread: ") + std::strerror(started));
  }
  // The thread writes into result on this stack frame, so it must have ended before result is read
  // or the function returns.
  pthread_join(thread, nullptr);
  return result;
}

// Either the argument or the variable is enough. The variable must be exactly "1"; "true" or "0"
// leaves automation off.
bool automation_requested(std::span<char* const> args) {
  for (const char* arg : args) {
    if (arg != nullptr && std::string_view(arg) == "--automation") return true;
  }
  const char* variable = std::getenv("ORVIA_STUDIO_AUTOMATION");
  return variable != nullptr && std::string_view(variable) == "1";
}

// Copies a fixed array of views into owned strings, the form in which run passes its allow-lists
// on.
template <std::size_t N>
std::vector<std::string> strings(const std::array<std::string_view, N>& values) {
  return {values.begin(), values.end()};
}

// The local profile trusts the local gateway's test authority for its hosted-apps origin.
std::optional<shell::TrustedOrigin> trusted_hosted_apps_origin(
    const config::Deployment& deployment) {
  // With no authority configured, or no file path found for it, the shell gets no additional
  // trusted origin.
  if (deployment.hosted_apps_test_authority.empty()) return std::nullopt;
  const auto file = shell::authority_file_path(deployment.hosted_apps_test_authority,
                                               [](const char* name) { return std::getenv(name); });
  if (!file) return std::nullopt;
  return shell::TrustedOrigin{.origin = std::string(deployment.hosted_apps_origin),
                              .authority_file = *file};
}

// Maps the settings onto the shell's options, copying text into strings the options own. The title
// bar style shrinks to a flag that is true only for "overlay", while decorations and resizing are
// fixed on. Automation is passed in because it comes from the command line or environment, not
// from the settings.
shell::ShellOptions shell_options(const config::Settings& settings, bool automation) {
  const auto& window = settings.main_window;
  return {
      .application_id = std::string(settings.identity.identifier),
      .application_name = "orvia-studio",
      .version = std::string(settings.identity.version),
      .scheme = std::string(settings.deployment.app_scheme),
      .host = std::string(settings.deployment.app_host),
      .window =
          {
              .label = std::string(window.label),
              .title = std::string(window.title),
              .width = window.width,
              .height = window.height,
              .url = std::string(window.url),
              .decorations = true,
              .resizable = true,
              .mac =
                  {
                      .overlay_title_bar = window.title_bar_style == "overlay",
                      .hidden_title = window.hidden_title,
                      .traffic_light_x = window.traffic_light_position.x,
                      .traffic_light_y = window.traffic_light_position.y,
                      .effect_material = std::string(window.effects.material),
                      .effect_state = std::string(window.effects.state),
                      .effect_radius = window.effects.radius,
                  },
          },
      .page_scripts = {services::link_interception_script()},
      .automation = automation,
      .trusted_origin = trusted_hosted_apps_origin(settings.deployment),
  };
}

// A failed lookup still yields an asset: status 500 with the error text as a plain text body. On
// success the status keeps the default that Asset gives it.
shell::Asset serve(std::string_view path) {
  auto response = embedded::answer(path);
  shell::Asset asset;
  if (!response) {
    asset.status = 500;
    asset.body = response.error();
    asset.mime = "text/plain";
    return asset;
  }
  asset.body = std::move(response->body);
  asset.mime = std::string(response->mime_type);
  for (const auto& [name, value] : response->headers) {
    asset.headers.emplace_back(std::string(name), std::string(value));
  }
  return asset;
}

// The program file as it is named now. Resolved at start-up because once an update has replaced
// it, /proc/self/exe names the old, deleted file: an install would fail and a relaunch would start
// the old version again.
std::filesystem::path program_path() {
  // If the link cannot be read, the link's own path is used instead, so start-up continues without
  // an exception.
  std::error_code error;
  auto path = std::filesystem::read_symlink(kRunningProgram, error);
  return error ? std::filesystem::path(kRunningProgram) : path;
}

// The callbacks hold references into settings, which must therefore live as long as the updater.
// The program path is moved into the install callback, which owns it.
services::Updater program_updater(const config::Settings& settings, std::filesystem::path program) {
  const auto& deployment = settings.deployment;
  return {
      .check =
          [&deployment, &identity = settings.identity](std::stop_token stop) {
            return updater::check(deployment.update_feed_url, identity.version, kUpdatePlatform,
                                  std::move(stop));
          },
      .download_and_install =
          [&deployment, program = std::move(program)](
              const updater::Update& update, std::chrono::milliseconds timeout,
              const updater::ProgressCallback& progress, std::stop_token stop) {
            return updater::download_and_install(
                update, deployment.update_public_key, program, progress,
                {.overall_timeout = timeout, .stop = std::move(stop)});
          },
  };
}

}  // namespace

int run(std::span<char* const> args) {
  const auto& settings = config::settings();
  const std::filesystem::path program = program_path();
  // Before any thread starts: the shell may set environment variables for the web engine.
  const std::unique_ptr<shell::WindowShell> window_shell = shell::make_window_shell();
  const std::vector<std::string> allowed_gateways = strings(settings.allowed_gateways());
  const std::vector<std::string> ingest_endpoints = strings(settings.allowed_ingest_endpoints());
  // Handed to the page services by reference and read after the event loop ends, where it decides
  // between a plain exit and a relaunch.
  std::atomic<bool> relaunch_requested{false};
  runtime::Runtime runtime;
  // Constructed at once, but held in an optional so that it can be destroyed at a chosen point,
  // before the runtime shuts down, and not merely at the end of the scope.
  std::optional<services::HttpClient> http_client(std::in_place);

  // Services, in registration order: HTTP client, opener, process control, program commands.
  services::StockServices stock;
  services::add_page_services(stock, *window_shell, *http_client, relaunch_requested,
                              settings.identity);

  // The caller supplies only the token and URLs. The permitted gateways and ingest endpoints come
  // from the settings and are passed along with each call.
  const ProgramCommands commands{
      .telemetry_detect = [] { return telemetry::telemetry_detect(); },
      .telemetry_install =
          [&](std::string_view token, std::string_view ingest_url) {
            return telemetry::telemetry_install(token, ingest_url, ingest_endpoints);
          },
      .telemetry_uninstall = [] { return telemetry::telemetry_uninstall(); },
      .begin_desktop_login =
          [&](std::string gateway_base_url, shell::Responder respond) {
            // The callback takes its own copy of the responder, because the parameter is gone once
            // this lambda returns and the login outcome may come later.
            login::begin_desktop_login(runtime, std::move(gateway_base_url), allowed_gateways,
                                       login::open_in_system_browser,
                                       [respond](std::expected<std::string, std::string> outcome) {
                                         if (outcome) {
                                           respond.resolve(*outcome);
                                         } else {
                                           respond.reject(outcome.error());
                                         }
                                       });
          },
  };

  // Only success or failure matters here, as the context is dropped after the test. A failure ends
  // the program before the shell's event loop begins.
  if (auto context = materialise_on_own_thread(); !context) {
    std::fprintf(stderr, "orvia-studio: the embedded content is unusable: %s\n",
                 context.error().c_str());
    return kStartupFailure;
  }

  shell::ShellHooks hooks{
      .serve = serve,
      .on_call =
          [&](shell::Call call) {
            // An exception must not unwind into the toolkit's signal dispatch.
            try {
              route_call(commands, stock, permissions::check, call);
            } catch (const std::exception& error) {
              call.respond.reject(error.what());
            }
          },
      .on_menu =
          [&](std::string_view id) {
            // Other menu ids are ignored. The settings item is passed on as an event with a null
            // payload.
            if (id == kSettingsMenuId) window_shell->emit("menu:settings", nullptr);
          },
      .setup = [&](shell::WindowShell& shell) -> std::expected<void, std::string> {
        // The updater joins the same stock services as the page services, but only when the shell
        // calls setup.
        services::add_updater_service(stock, shell, runtime, program_updater(settings, program));
        auto menu = default_menu(settings.identity.product_name);
        // The item has to be added before the menu is moved into the shell on the next line.
        add_settings_item(menu);
        shell.set_menu(std::move(menu));
        return {};
      },
  };
  const int status =
      window_shell->run(shell_options(settings, automation_requested(args)), std::move(hooks));

  // The page services were given a reference to this client, so none that uses it may be called
  // from here on.
  http_client.reset();
  runtime.shutdown();
  // A relaunch needs a clean exit as well as a request; with a nonzero status the request is
  // dropped and that status is returned.
  if (status == 0 && relaunch_requested) {
    // The new copy tunes its engine itself; what this one set must not pass for the user's choice.
    const process::ProgramEnvironment environment;
    // On success execve does not return: the new program takes over this process with the same
    // arguments. It needs a null pointer after the last argument, as main's argv has. Any return
    // is a failure, with the reason in errno.
    execve(program.c_str(), args.data(), environment.pointers());
    std::fprintf(stderr, "orvia-studio: relaunch failed: %s\n", std::strerror(errno));
    return EXIT_FAILURE;
  }
  return status;
}

}  // namespace orvia
