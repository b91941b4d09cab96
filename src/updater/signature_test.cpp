/*
 * Tests signature checking with real key pairs and signatures from the signing tool. One release
 * key and one unrelated key serve the whole suite. The rejection tests take a valid signature or
 * key file, alter one part of it, encode it again and look for the error of the check that should
 * catch it. Without the tool the tests are skipped.
 */
#include "updater/signature.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "testing/temp_files.hpp"
#include "text/base64.hpp"
#include "updater/test_support.hpp"

namespace orvia::updater {
namespace {

using orvia::testing::TempDir;
using testing::SigningKey;
using text::to_base64;

// Signed from its copy on disk but verified from these bytes in memory, so the two must be
// identical.
constexpr std::string_view kArtifact = "#!/bin/sh\necho orvia 0.2.65\n";

// Decodes a base64 text that the test itself produced.
std::string from_base64(std::string_view text) { return text::from_base64(text).value(); }

// Key pairs are slow to make, so the suite makes them once.
class UpdaterSignature : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing::signing_tool_available()) return;
    directory_ = std::make_unique<TempDir>();
    release_key_ = std::make_unique<SigningKey>(directory_->path(), "release");
    other_key_ = std::make_unique<SigningKey>(directory_->path(), "other");
    orvia::testing::write_file(artifact_path(), kArtifact);
  }
  static void TearDownTestSuite() {
    // The keys were made inside the directory, so they are released before it.
    other_key_.reset();
    release_key_.reset();
    directory_.reset();
  }
  void SetUp() override {
    if (!testing::signing_tool_available()) GTEST_SKIP() << "the signing tool is not installed";
  }

  // Usable only after `SetUpTestSuite` has made the directory.
  static std::filesystem::path artifact_path() { return directory_->path() / "orvia-studio"; }

  // Gives an empty string when verification succeeds. A search for an error text then finds
  // nothing, so a signature accepted by mistake fails the test.
  static std::string verify_error(std::string_view artifact, const std::string& signature,
                                  const std::string& public_key) {
    const auto verified = verify_signature(artifact, signature, public_key);
    return verified ? std::string() : verified.error();
  }

  static inline std::unique_ptr<TempDir> directory_;
  static inline std::unique_ptr<SigningKey> release_key_;
  static inline std::unique_ptr<SigningKey> other_key_;
};

TEST_F(UpdaterSignature, AcceptsPrehashedAndLegacySignaturesFromTheReleaseKey) {
  const std::string key = release_key_->public_key_setting();
  for (const bool legacy : {false, true}) {
    const std::string signature = release_key_->sign(artifact_path(), legacy);
    const std::string file = from_base64(signature);
    // The blob is the file's second line, between the first and second line ends.
    const auto blob_start = file.find('\n') + 1;
    const std::string blob =
        from_base64(file.substr(blob_start, file.find('\n', blob_start) - blob_start));
    // Makes sure that the tool really produced both kinds; otherwise the two rounds could test the
    // same algorithm twice.
    ASSERT_EQ(blob.substr(0, 2), legacy ? "Ed" : "ED");
    const auto verified = verify_signature(kArtifact, signature, key);
    EXPECT_TRUE(verified.has_value()) << (legacy ? "legacy: " : "prehashed: ") << verified.error();
  }
}

TEST_F(UpdaterSignature, RejectsTheWrongKeyAndAlteredArtifacts) {
  const std::string key = release_key_->public_key_setting();
  for (const bool legacy : {false, true}) {
    const std::string signature = release_key_->sign(artifact_path(), legacy);
    std::string flipped(kArtifact);
    // The artifact has 28 bytes, so this changes the space at index 14 into an exclamation mark
    // and keeps the length.
    flipped[flipped.size() / 2] ^= 0x01;
    EXPECT_NE(verify_error(flipped, signature, key).find("does not match the downloaded file"),
              std::string::npos);
    // An extra byte at the end must count too, even though all the signed bytes are still there.
    EXPECT_NE(verify_error(std::string(kArtifact) + "\n", signature, key)
                  .find("does not match the downloaded file"),
              std::string::npos);
    // The other key has its own id, so this stops at the id comparison and never reaches the
    // cryptographic check.
    EXPECT_NE(verify_error(kArtifact, signature, other_key_->public_key_setting())
                  .find("was made with key"),
              std::string::npos);
  }
}

TEST_F(UpdaterSignature, RejectsASignatureMadeByAnotherKeyThatClaimsTheReleaseKeyId) {
  // Same key id, different key: only the cryptographic check can catch it.
  const std::string release_file = from_base64(release_key_->public_key_setting());
  const std::string other_file = from_base64(other_key_->public_key_setting());
  const auto line_of = [](const std::string& file) {
    const auto start = file.find('\n') + 1;
    return from_base64(file.substr(start, file.find('\n', start) - start));
  };
  std::string forged_blob = line_of(other_file);
  // Bytes 2 to 9 of the blob are the key id. Replacing just those leaves the other key's 32 key
  // bytes under the release key's id.
  forged_blob.replace(2, 8, line_of(release_file).substr(2, 8));
  const std::string forged_key =
      to_base64("untrusted comment: forged\n" + to_base64(forged_blob) + "\n");
  // The signature is genuine and the mixture is in the key setting. The ids agree, so verification
  // goes on to the signature check.
  const std::string signature = release_key_->sign(artifact_path());
  EXPECT_NE(verify_error(kArtifact, signature, forged_key).find("does not match"),
            std::string::npos);
}

TEST_F(UpdaterSignature, RejectsATamperedTrustedComment) {
  const std::string file =
      from_base64(release_key_->sign(artifact_path(), false, "timestamp:1 file:orvia-studio"));
  std::string tampered = file;
  // Swaps one digit, and 11 is the length of "timestamp:1". The artifact's own signature still
  // holds, so the failure has to come from the second signature.
  tampered.replace(tampered.find("timestamp:1"), 11, "timestamp:2");
  EXPECT_NE(verify_error(kArtifact, to_base64(tampered), release_key_->public_key_setting())
                .find("trusted comment has been altered"),
            std::string::npos);
}

TEST_F(UpdaterSignature, RejectsMalformedSignaturesAndKeys) {
  const std::string key = release_key_->public_key_setting();
  const std::string file = from_base64(release_key_->sign(artifact_path()));
  // Offset at which a line begins, counted from 0: each round moves just past one more line end,
  // so index 0 gives 0 and index 1 the blob's line.
  const auto line_start = [&file](int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = file.find('\n', start) + 1;
    return start;
  };
  const std::size_t blob_start = line_start(1);
  // The extra 1 leaves out the line end, so the replacements below keep the file at four lines.
  const std::string blob_line = file.substr(blob_start, line_start(2) - 1 - blob_start);
  const std::string blob = from_base64(blob_line);

  std::string short_blob = file;
  // Still valid base64, but 73 bytes where 74 are required.
  short_blob.replace(blob_start, blob_line.size(), to_base64(blob.substr(0, blob.size() - 1)));
  std::string unknown_algorithm = file;
  // Keeps the blob's size, so it passes the size test and fails on the algorithm name.
  unknown_algorithm.replace(blob_start, blob_line.size(), to_base64("XX" + blob.substr(2)));
  std::string bad_global = file;
  // Four base64 characters hold 3 bytes, far from the 64 of a signature.
  bad_global.replace(line_start(3), std::string::npos, "AAAA\n");
  std::string no_trusted_comment = file;
  // Overwrites the 8 characters of "trusted " with as many others, so the prefix is lost while the
  // line count stays right.
  no_trusted_comment.replace(line_start(2), 8, "comment:");

  struct Case {
    std::string signature;
    std::string public_key;
    const char* error;
  };
  // The key is parsed before the signature, so the signature cases need a valid key to reach their
  // own error. Cutting the file at its third line leaves two lines instead of four, and the last
  // key has the right layout but a blob that is too short.
  for (const Case& c : {
           Case{"not base64!", key, "signature is not valid base64"},
           Case{to_base64(file) + "A", key, "signature is not valid base64"},
           Case{to_base64(file.substr(0, line_start(2))), key, "not a signature file"},
           Case{to_base64(no_trusted_comment), key, "not a signature file"},
           Case{to_base64(short_blob), key, "signature is malformed"},
           Case{to_base64(unknown_algorithm), key, "unsupported algorithm"},
           Case{to_base64(bad_global), key, "trusted comment signature is malformed"},
           Case{to_base64(file), "", "not a public-key file"},
           Case{to_base64(file), "%%%", "public key is not valid base64"},
           Case{to_base64(file), to_base64("untrusted comment: k\nRWQ=\n"),
                "public key is malformed"},
       }) {
    const std::string error = verify_error(kArtifact, c.signature, c.public_key);
    EXPECT_NE(error.find(c.error), std::string::npos)
        << "expected \"" << c.error << "\", got \"" << error << "\"";
  }
}

}  // namespace
}  // namespace orvia::updater
