/*
 * Drives document links end to end against a test gateway: a scripted chat turn creates a
 * document, the API mints links to it, and an HTTPS client with no session token fetches them.
 * Moving the gateway's clock brings on the expiry of links and of documents without waiting.
 */
#include <gtest/gtest.h>

#include <string>

#include "chat/testing/chat_gateway.h"
#include "testing/https_get.h"

namespace orvia::gateway::chat::testing {
namespace {

using namespace std::chrono_literals;
using gateway::testing::https_get;
using gateway::testing::HttpsAnswer;

class DocumentRoutes : public ::testing::Test {
 protected:
  ChatGateway gateway;
  // Initialised from `gateway`, so it must stay declared after it.
  std::string ben = gateway.token(kBen);

  // The result of the scripted documents_create call that `text` asks for.
  Json created(const std::string& text) {
    // Each call opens its own thread, so the reply looked for below is at index 1, after the
    // person's message.
    const auto thread = gateway.new_thread(ben);
    EXPECT_TRUE(gateway.send(thread, ben, {{"text", text}}).done);
    const Json stored = gateway.call("GET", "/chat/threads/" + thread, ben).body;
    for (const auto& part : stored["messages"][1]["parts"]) {
      if (part.value("type", "") == "tool-documents_create") return part["output"];
    }
    // A helper that returns a value cannot use ASSERT, so the failure is recorded and an empty
    // object lets the test run on.
    ADD_FAILURE() << "no documents_create call";
    return Json::object();
  }
  Reply link(const std::string& id, const Json& body = nullptr) const {
    return gateway.call("POST", "/api/documents/" + id + "/link", ben, body);
  }
  // GET of an absolute link without any credential but the link itself.
  HttpsAnswer fetch(const std::string& url) const {
    return https_get(url, gateway.artifact_authority());
  }
};

TEST_F(DocumentRoutes, gateway_documents_links_answer_their_disposition_and_expire) {
  const Json csv = created("make a document of the open issues");
  EXPECT_EQ(csv["format"], "csv");
  EXPECT_EQ(csv["preview"]["sheets"][0]["truncated"], true);
  // Links point at the HTTPS artifact origin: the desktop hands only https pages to the browser.
  const std::string url = csv.value("downloadUrl", "");
  const std::string documents =
      "https://127.0.0.1:" + std::to_string(gateway.artifact_port()) + "/documents/";
  EXPECT_TRUE(url.starts_with(documents + csv.value("documentId", "") + "/content?")) << url;
  const auto first = fetch(url);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.header("Content-Disposition"),
            "attachment; filename=\"Open issues.csv\"; filename*=UTF-8''Open%20issues.csv");
  EXPECT_EQ(first.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(first.header("Cache-Control"), "private, no-store");
  EXPECT_EQ(first.header("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(first.body.size(), csv["bytes"].get<std::size_t>());
  // The header row shows that the CSV itself is served, not a page about it.
  EXPECT_TRUE(first.body.starts_with("key,summary,points\n"));
  // Nothing else below the documents prefix is served, and the plain-http API serves no content.
  const std::string query = url.substr(url.find('?'));
  // The query is a genuine signed one, so these 404s come from the path and not from a bad
  // signature.
  for (const auto& other : {std::string("not-a-uuid/content"), csv.value("documentId", "") + "/raw",
                            csv.value("documentId", "") + "/content/x"}) {
    EXPECT_EQ(fetch(documents + other + query).status, 404) << other;
  }
  EXPECT_EQ(gateway.client()
                .Get("/api/documents/" + csv.value("documentId", "") + "/content" + query)
                ->status,
            404);

  const std::string pdf = created("a pdf document please").value("documentId", "");
  struct Case {
    std::string id;
    Json body;
    std::string disposition;
  };
  // A PDF is shown inline when viewing is asked for, but downloads when no intent is given; a CSV
  // downloads even when viewing is asked for.
  for (const auto& c :
       std::vector<Case>{{pdf, {{"intent", "view"}}, "inline"},
                         {pdf, nullptr, "attachment"},
                         {csv.value("documentId", ""), {{"intent", "view"}}, "attachment"}}) {
    SCOPED_TRACE(c.body.dump());
    const auto minted = link(c.id, c.body);
    ASSERT_EQ(minted.status, 200);
    EXPECT_EQ(minted.body["disposition"], c.disposition);
    const auto served = fetch(minted.body.value("downloadUrl", ""));
    ASSERT_EQ(served.status, 200);
    EXPECT_TRUE(served.header("Content-Disposition").starts_with(c.disposition + ";"));
  }

  const std::string view = link(pdf, {{"intent", "view"}}).body.value("downloadUrl", "");
  std::string other_intent = view;
  // 11 is the length of "intent=view". The signature stays that of the view link, so the changed
  // intent no longer matches it.
  other_intent.replace(other_intent.find("intent=view"), 11, "intent=download");
  EXPECT_EQ(fetch(other_intent).status, 403);
  // The signature is the last query parameter, so this changes its end and leaves the rest of the
  // link whole.
  EXPECT_EQ(fetch(view.substr(0, view.size() - 2) + "AA").status, 403);
  // Links last 15 minutes: 14 minutes on the link still works, and 2 more bring it to 16, past its
  // expiry.
  gateway.advance(14min);
  EXPECT_EQ(fetch(view).status, 200);
  gateway.advance(2min);
  EXPECT_EQ(fetch(view).status, 403);
}

TEST_F(DocumentRoutes, gateway_documents_are_their_owners_and_gone_after_thirty_days) {
  const std::string id = created("make a document").value("documentId", "");
  // Another person's document answers 404, not 403, so the answer does not reveal that it exists.
  EXPECT_EQ(gateway.call("POST", "/api/documents/" + id + "/link", gateway.token(kChiara)).status,
            404);
  EXPECT_EQ(link(id, {{"intent", "print"}}).status, 400);
  EXPECT_EQ(link(id).status, 200);
  gateway.advance(std::chrono::days(31));
  // Asks for a new token rather than using `ben`, which was issued before the clock moved 31 days.
  const auto gone = gateway.call("POST", "/api/documents/" + id + "/link", gateway.token(kBen));
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.body["error"], "document not found");
}

}  // namespace
}  // namespace orvia::gateway::chat::testing
