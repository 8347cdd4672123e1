// "NPC" against Wine's real credential store. The prefix shows syscheck.exe
// Windows XP (major version 5), where the tool enumerates with flags 0; a
// copy under another name sees Wine's default version.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/wine_harness.h"

namespace syscheck::e2e {
namespace {

constexpr const char* kGeneric = "1";
constexpr const char* kDomainPassword = "2";

class StoredCredentialTest : public ::testing::Test {
 protected:
  void SetUp() override { wine_.ClearCredentials(); }
  void TearDown() override { wine_.ClearCredentials(); }

  void Store(const std::string& target, const char* type = kGeneric) {
    wine_.StoreCredential(target, type);
  }
  std::vector<std::string> Stored() const { return wine_.StoredCredentials(); }

  void ExpectRun(const std::vector<std::u16string>& arguments, std::uint32_t exit_code) {
    ExpectSilentExit(wine_.Syscheck(arguments), exit_code);
  }

  Wine wine_;
};

// The store compares target names without regard to case, so names that
// differ from the removed one only in case cannot stand beside it; they
// have a test of their own.
const std::vector<std::string> kNearMisses = {
    "Ombrevale\\", "Ombrevale", "Ombrevale\\*x", "xOmbrevale\\*", "Ombrevale\\*\\",
    "Ombrevale\\**", "Other"};

std::vector<std::string> AsStored(const std::vector<std::string>& targets) {
  std::vector<std::string> stored;
  for (const std::string& target : targets) stored.push_back(std::string(kGeneric) + " " + target);
  std::sort(stored.begin(), stored.end());
  return stored;
}

TEST_F(StoredCredentialTest, RemovesExactlyTheNamedCredential) {
  for (const std::string& target : kNearMisses) Store(target);
  Store("Ombrevale\\*");
  ExpectRun({u"KB1234567", u"NPC"}, 0);
  EXPECT_EQ(Stored(), AsStored(kNearMisses));
}

TEST_F(StoredCredentialTest, KeepsANameThatDiffersInCase) {
  for (const std::string target : {"ombrevale\\*", "OMBREVALE\\*"}) {
    SCOPED_TRACE(target);
    wine_.ClearCredentials();
    Store(target);
    ExpectRun({u"KB1234567", u"NPC"}, 0);
    EXPECT_EQ(Stored(), AsStored({target}));
  }
}

TEST_F(StoredCredentialTest, RemovesOneCredentialPerRun) {
  Store("Ombrevale\\*", kGeneric);
  Store("Ombrevale\\*", kDomainPassword);
  ASSERT_EQ(Stored().size(), 2u);
  ExpectRun({u"KB7654321", u"NPC"}, 1);
  EXPECT_EQ(Stored().size(), 1u);
  ExpectRun({u"KB7654321", u"NPC"}, 1);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(StoredCredentialTest, EmptyStoreAnswersAsUsual) {
  ExpectRun({u"KB1234567", u"NPC"}, 0);
  ExpectRun({u"KB7654321", u"NPC"}, 1);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(StoredCredentialTest, OtherLinesLeaveTheStoreAlone) {
  Store("Ombrevale\\*");
  const ExpectedAnswer cases[] = {
      {{u"KB", u"NPC"}, 0x80070057},
      {{u"kb1234567", u"NPC"}, 0x80070057},
      {{u"KB1234567", u"NPC", u"extra"}, 0x80070057},
      {{u"DLL", u"NPC", u"(NPC)"}, 0x80004005},
      {{u"KB1234567", u"npc"}, 0},
      {{u"KB1234567", u"NPCX"}, 0},
      {{u"KB1234567", u"NPX"}, 0},
      {{u"KB1234567", u"NPc"}, 0},
      {{u"KB1234567", u" NPC"}, 0},
      {{u"KB1234567"}, 0},
  };
  for (const ExpectedAnswer& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    ExpectRun(c.arguments, c.exit_code);
    EXPECT_EQ(Stored(), AsStored({"Ombrevale\\*"}));
  }
}

TEST_F(StoredCredentialTest, RefusedEnumerationIsSilent) {
  // Under Wine's default version the tool asks for all credentials, which
  // Wine refuses: nothing is removed and the answer stands.
  const std::filesystem::path directory = wine_.ScratchDirectory("default-version");
  std::filesystem::copy_file(wine_.windows_build() / "syscheck.exe",
                             directory / "syscheck-default-version.exe");
  Store("Ombrevale\\*");
  ExpectSilentExit(wine_.Run(Wine::WindowsPath(directory / "syscheck-default-version.exe"),
                             {u"KB1234567", u"NPC"}),
                   0);
  EXPECT_EQ(Stored(), AsStored({"Ombrevale\\*"}));
}

}  // namespace
}  // namespace syscheck::e2e
