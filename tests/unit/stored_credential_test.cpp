#include "checks/stored_credential.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/fake_platform.h"
#include "tests/unit/test_support.h"

namespace syscheck {
namespace {

using testing::FakePlatform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(SupportsEnumerateAllTest, DependsOnTheMajorVersion) {
  struct Case {
    std::optional<std::uint32_t> major;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {5, 0}, {6, CRED_ENUMERATE_ALL_CREDENTIALS}, {10, CRED_ENUMERATE_ALL_CREDENTIALS},
      {4, 0}, {0xFFFFFFFF, CRED_ENUMERATE_ALL_CREDENTIALS}, {std::nullopt, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major ? std::to_string(*c.major) : "query fails");
    FakePlatform platform;
    platform.major_version = c.major;
    RemoveStoredCredential(platform);
    EXPECT_EQ(platform.enumerate_flags, c.flags);
  }
}

TEST(RemoveStoredCredentialTest, DeletesOnlyTheFirstExactMatch) {
  FakePlatform platform;
  platform.credentials = {
      {u"ombrevale\\*", 1},  {u"OMBREVALE\\*", 1},  {u"Ombrevale\\", 1},
      {u"Ombrevale", 1},     {u"Ombrevale\\**", 1}, {u"xOmbrevale\\*", 1},
      {u"Ombrevale\\*\\", 1}, {u"Ombrevale\\* ", 1}, {u" Ombrevale\\*", 1},
      {u"Ombrevale/*", 1},   {u"Ombrevale\\*", 2},  {u"Ombrevale\\*", 1},
  };
  RemoveStoredCredential(platform);
  EXPECT_THAT(platform.calls, ElementsAre("GetVersionExW", "CredEnumerateW 1",
                                          "CredDeleteW Ombrevale\\* 2", "CredFree"));
  EXPECT_EQ(platform.arrays_held, 0);
}

TEST(RemoveStoredCredentialTest, NearMissesAloneAreKept) {
  FakePlatform platform;
  platform.credentials = {{u"ombrevale\\*", 1}, {u"Ombrevale\\", 1}, {u"Ombrevale\\*\\", 1},
                          {u"Ombrevale\\*x", 1}, {u"", 1}};
  RemoveStoredCredential(platform);
  EXPECT_TRUE(platform.CallsStartingWith("CredDeleteW").empty());
  EXPECT_EQ(platform.CallsStartingWith("CredFree").size(), 1u);
}

TEST(RemoveStoredCredentialTest, FailuresAreSilentAndFreeTheArrayOnce) {
  struct Case {
    const char* name;
    void (*arrange)(FakePlatform&);
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"enumeration fails", [](FakePlatform& p) { p.enumerate_fails = true; },
       {"GetVersionExW", "CredEnumerateW 1"}},
      {"enumeration fails but returns an array",
       [](FakePlatform& p) {
         p.enumerate_fails = true;
         p.enumerate_failure_returns_array = true;
       },
       {"GetVersionExW", "CredEnumerateW 1", "CredFree"}},
      {"empty store", [](FakePlatform&) {},
       {"GetVersionExW", "CredEnumerateW 1", "CredFree"}},
      {"version query fails", [](FakePlatform& p) { p.major_version.reset(); },
       {"GetVersionExW", "CredEnumerateW 0", "CredFree"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    c.arrange(platform);
    RemoveStoredCredential(platform);
    EXPECT_THAT(platform.calls, ElementsAreArray(c.calls));
    EXPECT_EQ(platform.arrays_held, 0);
  }
}

TEST(FindStoredCredentialTest, SearchingAgainFreesTheEarlierArrayFirst) {
  FakePlatform platform;
  platform.credentials = {{u"Ombrevale\\*", 1}};
  {
    CredentialSearch search(platform, false);
    EXPECT_TRUE(FindStoredCredential(search).has_value());
    EXPECT_TRUE(FindStoredCredential(search).has_value());
  }
  EXPECT_THAT(platform.calls, ElementsAre("CredEnumerateW 0", "CredFree", "CredEnumerateW 0",
                                          "CredFree"));
}

}  // namespace
}  // namespace syscheck
