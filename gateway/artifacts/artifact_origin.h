#pragma once

#include <filesystem>
#include <string>

#include "http/service.h"
#include "store/database.h"

namespace orvia::gateway::artifacts {

struct ArtifactOriginSettings {
  // Where the built bridge script is found, at artifact-bridge/orvia-bridge.js.
  std::filesystem::path build_dir;
  // The origins allowed to frame what this origin serves, space-separated.
  std::string frame_ancestors;
};

// The HTTPS origin artifact app frames load from: the design kit, the bridge script and each
// app's stored files by version (`/apps/{appId}/v{version}/{path}`) and its draft's files at the
// current revision (`/apps/{appId}/draft/r{revision}/{path}`). It reads no credentials: a
// sandboxed frame sends none, so an app's files are reached by its unguessable id alone.
http::Service artifact_origin_service(store::Database& db, ArtifactOriginSettings settings);

}  // namespace orvia::gateway::artifacts
