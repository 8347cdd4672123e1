// "NPC" against the user's real credential store. Under Wine the suite
// shows syscheck.exe Windows XP (major version 5), where the tool lists the
// store with flags 0; on Windows it lists all credentials, whose names then
// come back in the "<namespace>:target=<name>" form.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/credentials.h"
#include "support/layout.h"
#include "support/machine.h"
#include "support/product.h"

namespace syscheck::e2e {
namespace {

constexpr DWORD kGeneric = CRED_TYPE_GENERIC;
constexpr DWORD kDomainPassword = CRED_TYPE_DOMAIN_PASSWORD;

// Names near the removed one. The store compares target names without
// regard to case, so names that differ from it only in case cannot stand
// beside it; they have a test of their own.
const std::vector<StoredName> kNearMisses = {
    {L"Ombrevale\\", kGeneric},      {L"Ombrevale", kGeneric},
    {L"Ombrevale\\*x", kGeneric},    {L"xOmbrevale\\*", kGeneric},
    {L"Ombrevale\\*\\", kGeneric},   {L"Ombrevale\\**", kGeneric},
    {L"syscheck-e2e-other", kGeneric},
};
const std::vector<StoredName> kCaseVariants = {{L"ombrevale\\*", kGeneric},
                                               {L"OMBREVALE\\*", kDomainPassword}};

std::vector<std::string> Described(const std::vector<StoredName>& names) {
  std::vector<std::string> described;
  for (const StoredName& name : names) described.push_back(name.Describe());
  std::sort(described.begin(), described.end());
  return described;
}

class StoredCredentialTest : public CredentialStoreTest {
 protected:
  void SetUp() override {
    SYSCHECK_E2E_REQUIRE_UNLISTED(L"KB0");
    CredentialStoreTest::SetUp();
  }
  std::vector<StoredName> NamesUsed() const override {
    std::vector<StoredName> names = kNearMisses;
    names.insert(names.end(), kCaseVariants.begin(), kCaseVariants.end());
    return names;
  }
  void Run(const std::vector<std::wstring>& arguments, DWORD exit_code) {
    SCOPED_TRACE(Describe(arguments));
    ExpectAnswer(kShipped, arguments, exit_code);
  }
};

TEST_F(StoredCredentialTest, RemovesExactlyTheNamedCredential) {
  for (const StoredName& name : kNearMisses) Store(name);
  Store({kRemovedTarget, kDomainPassword});
  Run({L"KB0", L"NPC"}, kNotInstalled);
  EXPECT_FALSE(CredentialExists({kRemovedTarget, kDomainPassword}));
  EXPECT_EQ(Held(kNearMisses), Described(kNearMisses));
}

TEST_F(StoredCredentialTest, KeepsANameThatDiffersInCase) {
  for (const StoredName& name : kCaseVariants) {
    SCOPED_TRACE(name.Describe());
    Store(name);
    Run({L"KB0", L"NPC"}, kNotInstalled);
    EXPECT_EQ(Held({name}), Described({name}));
  }
}

TEST_F(StoredCredentialTest, RemovesOneCredentialPerRun) {
  const std::vector<StoredName> both = {{kRemovedTarget, kGeneric}, {kRemovedTarget, kDomainPassword}};
  for (const StoredName& name : both) Store(name);
  Run({L"KB0", L"NPC"}, kNotInstalled);
  EXPECT_EQ(Held(both).size(), 1u);
  Run({L"KB0", L"NPC"}, kNotInstalled);
  EXPECT_TRUE(Held(both).empty());
}

TEST_F(StoredCredentialTest, NothingToRemoveAnswersAsUsual) {
  Run({L"KB0", L"NPC"}, kNotInstalled);
  Run({L"DLL", L"kernel32.dll", L"(0.0.0.0,65535.65535.65535.65535)"}, kYes);
}

TEST_F(StoredCredentialTest, OtherLinesLeaveTheStoreAlone) {
  const StoredName removed = {kRemovedTarget, kGeneric};
  Store(removed);
  const ExpectedAnswer cases[] = {
      {{L"KB", L"NPC"}, kInvalidArg},
      {{L"kb1234567", L"NPC"}, kInvalidArg},
      {{L"KB0", L"NPC", L"extra"}, kInvalidArg},
      {{L"DLL", L"NPC", L"(NPC)"}, kFail},
      {{L"KB0", L"npc"}, kNotInstalled},
      {{L"KB0", L"NPCX"}, kNotInstalled},
      {{L"KB0", L"NPX"}, kNotInstalled},
      {{L"KB0", L"NPc"}, kNotInstalled},
      {{L"KB0", L" NPC"}, kNotInstalled},
      {{L"KB0"}, kNotInstalled},
  };
  for (const ExpectedAnswer& c : cases) {
    Run(c.arguments, c.exit_code);
    EXPECT_TRUE(CredentialExists(removed)) << Describe(c.arguments);
  }
}

TEST_F(StoredCredentialTest, RefusedEnumerationIsSilent) {
  if (!IsWine()) GTEST_SKIP() << "only Wine refuses to list all credentials";
  // A copy under another name keeps Wine's default version, so the tool
  // asks for all credentials, which Wine refuses: nothing is removed and
  // the answer stands.
  const std::wstring copy = ScratchDirectory(L"default-version") + L"\\syscheck-default-version.exe";
  ASSERT_TRUE(CopyInto(kShipped.Path(), copy));
  const StoredName removed = {kRemovedTarget, kGeneric};
  Store(removed);
  ExpectSilentExit(RunCommandLine(CommandLine(copy, {L"KB0", L"NPC"})), kNotInstalled);
  EXPECT_TRUE(CredentialExists(removed));
}

}  // namespace
}  // namespace syscheck::e2e
