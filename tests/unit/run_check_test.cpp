#include "app/run_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/installed_update.h"
#include "tests/unit/fake_platform.h"
#include "tests/unit/test_support.h"
#include "tests/unit/documented_results.h"

namespace syscheck {
using namespace ::syscheck::testing;  // the documented result codes
namespace {

using testing::ArgumentVector;
using testing::FakePlatform;
using ::testing::ElementsAre;

TEST(RunCheckTest, RejectedLinesTouchNoPlatformStep) {
  const std::vector<std::u16string> cases[] = {
      {}, {u"KB"}, {u"KB", u"NPC"}, {u"KB123", u"NPC", u"extra"}, {u"DLL", u"x", u"1"}};
  for (const std::vector<std::u16string>& c : cases) {
    ArgumentVector arguments(c);
    FakePlatform platform;
    EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), kE_INVALIDARG);
    EXPECT_TRUE(platform.calls.empty()) << c.size() << " arguments";
  }
}

TEST(RunCheckTest, FileVersionFormNeverJoinsAnApartment) {
  ArgumentVector arguments({u"DLL", u"kernel32.dll", u"(1.2.0.0,1.2.99.999)"});
  FakePlatform platform;
  EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), kS_OK);
  EXPECT_TRUE(platform.CallsStartingWith("Co").empty());
  EXPECT_EQ(platform.calls.front(), "GetSystemDirectoryW 260");
}

TEST(RunCheckTest, FileVersionResultIsTheExitStatus) {
  ArgumentVector arguments({u"DLL", u"kernel32.dll", u"(1.3.0.0,1.3.0.0)"});
  FakePlatform platform;
  EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), kE_FAIL);
}

TEST(RunCheckTest, UpdateFormRunsTheQueryInsideOneApartment) {
  for (const HRESULT next_result :
       {kS_OK, kWBEM_S_FALSE, kWBEM_S_TIMEDOUT, static_cast<HRESULT>(0x80041003)}) {
    SCOPED_TRACE(next_result);
    ArgumentVector arguments({u"KB123"});
    FakePlatform platform;
    platform.next_result = next_result;
    EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), next_result);
    EXPECT_EQ(platform.calls.front(), "CoInitializeEx");
    EXPECT_EQ(platform.calls.back(), "CoUninitialize");
    EXPECT_EQ(platform.CallsStartingWith("CoInitializeEx").size(), 1u);
    EXPECT_EQ(platform.CallsStartingWith("CoUninitialize").size(), 1u);
    EXPECT_EQ(platform.query_text,
              u"SELECT * FROM Win32_QuickFixEngineering WHERE HotFixId=\"KB123\"");
  }
}

TEST(RunCheckTest, AcceptedUpdateFormsQueryTheirCanonicalTarget) {
  struct Case {
    std::vector<std::u16string> arguments;
    std::u16string hot_fix_id;
  };
  const Case cases[] = {
      {{u"KB0012345"}, u"KB12345"},
      {{u"KB+7", u"NPC"}, u"KB7"},
      {{u"KB-7", u"npc"}, u"KB-7"},
      {{u"KBx"}, u"KB0"},
      {{u"KB\u00A042abc"}, u"KB42"},
      {{u"KB99999999999"}, u"KB2147483647"},
      {{u"KB-99999999999"}, u"KB-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Narrow(c.hot_fix_id));
    ArgumentVector arguments(c.arguments);
    FakePlatform platform;
    EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), kS_OK);
    EXPECT_EQ(platform.query_text,
              u"SELECT * FROM Win32_QuickFixEngineering WHERE HotFixId=\"" + c.hot_fix_id + u"\"");
  }
}

TEST(RunCheckTest, FileVersionCheckReadsTheUnwrappedRanges) {
  // The fake file is 1.2.30.4. Read with its "(" still in front, the low
  // major would be 0 and the range would hold; unwrapped it is 2, and the
  // range holds nothing.
  ArgumentVector arguments({u"DLL", u"scfix.dll", u"(2.2.30.4,9.9.99.9)"});
  FakePlatform platform;
  EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), kE_FAIL);
  EXPECT_EQ(platform.opened_paths.front(), u"C:\\Windows\\system32\\scfix.dll");
}

TEST(RunCheckTest, FailingApartmentEndsTheRunWithItsCode) {
  // The platform's own refusal, and the loader's codes for a COM library
  // or export that cannot be had, which the platform answers in its place.
  const struct {
    const char* name;
    HRESULT code;
  } cases[] = {
      {"RPC_E_CHANGED_MODE", static_cast<HRESULT>(0x80010106)},
      {"ERROR_MOD_NOT_FOUND", static_cast<HRESULT>(0x8007007E)},
      {"ERROR_PROC_NOT_FOUND", static_cast<HRESULT>(0x8007007F)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArgumentVector arguments({u"KB123", u"NPC"});
    FakePlatform platform;
    platform.co_initialize_result = c.code;
    platform.credentials = {{u"Ombrevale\\*", 1}};
    EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), c.code);
    // The credential was removed first; nothing of the query ran after.
    EXPECT_THAT(platform.CallsFrom("CredDeleteW"),
                ElementsAre("CredDeleteW Ombrevale\\* 1", "CredFree", "CoInitializeEx"));
  }
}

TEST(RunCheckTest, ApartmentSuccessCodesLetTheQueryRun) {
  ArgumentVector arguments({u"KB123"});
  FakePlatform platform;
  platform.co_initialize_result = kS_FALSE;  // already joined on this thread
  EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), kS_OK);
  EXPECT_EQ(platform.CallsStartingWith("CoUninitialize").size(), 1u);
}

TEST(RunCheckTest, CredentialRemovalPrecedesTheApartment) {
  ArgumentVector arguments({u"KB123", u"NPC"});
  FakePlatform platform;
  platform.credentials = {{u"other", 1}};  // a store that lists, and so a list to free
  EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), kS_OK);
  ASSERT_GE(platform.calls.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(platform.calls.begin(), platform.calls.begin() + 3),
              ElementsAre("GetVersionExW", "CredEnumerateW 1", "CredFree"));
  EXPECT_EQ(platform.calls[3], "CoInitializeEx");
}

TEST(RunCheckTest, OutOfMemoryLeavesTheApartmentOnceAndBecomesTheExitStatus) {
  for (int failing_string = 1; failing_string <= 3; ++failing_string) {
    SCOPED_TRACE(failing_string);
    ArgumentVector arguments({u"KB123"});
    FakePlatform platform;
    platform.fail_string_number = failing_string;
    EXPECT_EQ(RunCheck(arguments.count(), arguments.data(), platform), kE_OUTOFMEMORY);
    EXPECT_EQ(platform.CallsStartingWith("CoUninitialize").size(), 1u);
    EXPECT_EQ(platform.calls.back(), "CoUninitialize");
    EXPECT_EQ(platform.apartments_held, 0);
    EXPECT_EQ(platform.strings_held, 0);
  }
}

}  // namespace
}  // namespace syscheck
