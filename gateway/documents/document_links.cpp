/*
 * Mints and checks the signed links through which a document's content is fetched. Minting fixes
 * an expiry in whole Unix seconds, signs it with the document id and the intent, and puts the
 * intent, expiry and signature in the query. Checking recomputes the same MAC from the values it
 * is given, so both directions go through one message layout and must keep agreeing on it.
 */
#include "documents/document_links.h"

#include <sodium.h>

#include <array>

#include "auth/secrets.h"
#include "clock.h"
#include "documents/document_content.h"

namespace orvia::gateway::documents {

namespace {

// Newlines part the fields, so a view link signs "orvia-document-link", the id, "view" and, say,
// "1700000900" on four lines. Changing the label, the order or an intent's name voids links
// already handed out.
std::string mac(std::string_view key, std::string_view document_id, Intent intent,
                std::int64_t expires) {
  // The label keeps these MACs apart from anything else the same key signs.
  const std::string message = "orvia-document-link\n" + std::string(document_id) + "\n" +
                              std::string(intent_name(intent)) + "\n" + std::to_string(expires);
  crypto_auth_hmacsha256_state state;
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> out{};
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                              key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                message.size());
  crypto_auth_hmacsha256_final(&state, out.data());
  return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

}  // namespace

std::int64_t unix_seconds(std::chrono::system_clock::time_point when) {
  return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

std::string_view disposition_of(const DocumentRow& row, Intent intent) {
  return intent == Intent::view && row.format == "pdf" ? "inline" : "attachment";
}

http::Json mint_link(const Context& ctx, const DocumentRow& row, Intent intent,
                     std::chrono::system_clock::time_point now) {
  // Cut to whole seconds once and used for the URL, the signature and expiresAt alike: minted at
  // 12:00:00.7, a link says 12:15:00 in all three.
  const std::int64_t expires = unix_seconds(now + kLinkLifetime);
  const std::string url =
      ctx.artifact_base + std::string(kContentPrefix) + row.document_id +
      std::string(kContentSuffix) + "?intent=" + std::string(intent_name(intent)) +
      "&expires=" + std::to_string(expires) +
      "&sig=" + link_signature(ctx.signing_key, row.document_id, intent, expires);
  return {
      {"downloadUrl", url},
      {"disposition", disposition_of(row, intent)},
      {"expiresAt", iso8601(std::chrono::system_clock::time_point(std::chrono::seconds(expires)))}};
}

std::string_view intent_name(Intent intent) { return intent == Intent::view ? "view" : "download"; }

std::string link_signature(std::string_view key, std::string_view document_id, Intent intent,
                           std::int64_t expires) {
  return auth::base64url(mac(key, document_id, intent, expires));
}

bool valid_signature(std::string_view key, std::string_view document_id, Intent intent,
                     std::int64_t expires, std::string_view signature) {
  // The expiry is covered by the MAC but not compared with the clock here; that is left to the
  // caller.
  const auto given = auth::decode_base64url(signature);
  const std::string expected = mac(key, document_id, intent, expires);
  // The sizes must match first, since sodium_memcmp reads expected.size() bytes from both sides.
  // It takes constant time, so timing does not tell how much of a guess was right.
  return given && given->size() == expected.size() &&
         sodium_memcmp(given->data(), expected.data(), expected.size()) == 0;
}

}  // namespace orvia::gateway::documents
