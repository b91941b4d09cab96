#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "http/service.h"
#include "store/database.h"

namespace orvia::gateway::artifacts {

struct ArtifactOriginSettings {
  // Where the built bridge script is found, at artifact-bridge/orvia-bridge.js.
  std::filesystem::path build_dir;
  // The origins allowed to frame what this origin serves, space-separated.
  std::string frame_ancestors;
  // Answers `/documents/{id}/content` for a document id of the right form.
  std::function<void(std::string_view document_id, const http::Request&, http::Response&)>
      documents;
};

// The HTTPS origin artifact app frames load from: the design kit, the bridge script and each
// app's stored files by version (`/apps/{appId}/v{version}/{key}/{path}`) and its draft's files at
// the current revision (`/apps/{appId}/draft/r{revision}/{key}/{path}`). It reads no credentials:
// a sandboxed frame sends none, so files are reached only through the random key of that version
// or revision, which the source answers give to those who may read it.
// Documents' signed links are served here too, so that the desktop, which hands only https pages
// to the system browser, can download them, and the chat frames a PDF view from this trusted
// origin.
http::Service artifact_origin_service(store::Database& db, ArtifactOriginSettings settings);

}  // namespace orvia::gateway::artifacts
