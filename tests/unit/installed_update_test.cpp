#include "checks/installed_update.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/fake_platform.h"
#include "tests/unit/test_support.h"
#include "tests/unit/documented_results.h"

namespace syscheck {
using namespace ::syscheck::testing;  // the documented result codes
namespace {

using testing::FakePlatform;
using ::testing::ElementsAreArray;

const std::vector<std::string> kFreeStrings = {
    "SysFreeString SELECT * FROM Win32_QuickFixEngineering WHERE HotFixId=\"KB123\"",
    "SysFreeString WQL", "SysFreeString ROOT\\CIMV2"};

std::vector<std::string> Join(std::vector<std::string> first,
                              const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(QueryInstalledUpdateTest, AnswersWithTheCodeOfTheFirstWait) {
  for (const HRESULT next_result : {kS_OK, kWBEM_S_FALSE, kWBEM_S_TIMEDOUT}) {
    SCOPED_TRACE(next_result);
    FakePlatform platform;
    platform.next_result = next_result;
    EXPECT_EQ(QueryInstalledUpdate(platform, u"KB123"), next_result);
    // One wait only, for one instance, 30 s at most, forward only and at once.
    EXPECT_EQ(platform.CallsStartingWith("Next").size(), 1u);
    EXPECT_EQ(platform.next_timeout_ms, 30000);
    EXPECT_EQ(platform.next_count, 1u);
    EXPECT_EQ(platform.next_returned_on_entry, 0u);
    EXPECT_EQ(platform.exec_query_flags, 0x30);
    EXPECT_EQ(platform.objects_held, 0);
    EXPECT_EQ(platform.strings_held, 0);
  }
}

TEST(QueryInstalledUpdateTest, FullRunInOrder) {
  FakePlatform platform;
  EXPECT_EQ(QueryInstalledUpdate(platform, u"KB123"), kS_OK);
  const std::vector<std::string> expected = Join(
      {"SysAllocString ROOT\\CIMV2", "SysAllocString WQL",
       "SysAllocString SELECT * FROM Win32_QuickFixEngineering WHERE HotFixId=\"KB123\"",
       "CoInitializeSecurity", "CoCreateInstance", "ConnectServer locator ROOT\\CIMV2",
       "CoSetProxyBlanket services", "ExecQuery services WQL", "Next enumerator"},
      Join(kFreeStrings,
           {"Release object", "Release enumerator", "Release services", "Release locator"}));
  EXPECT_THAT(platform.calls, ElementsAreArray(expected));
}

TEST(QueryInstalledUpdateTest, EachFailedStepEndsTheQueryAndReleasesWhatWasMade) {
  const HRESULT kFailure = static_cast<HRESULT>(0x80041008);  // WBEM_E_INVALID_PARAMETER
  struct Case {
    const char* name;
    void (*arrange)(FakePlatform&, HRESULT);
    HRESULT result;  // kFailure unless noted
    std::string last_step;
    std::vector<std::string> releases;
  };
  const Case cases[] = {
      {"CoInitializeSecurity refused",
       [](FakePlatform& p, HRESULT hr) { p.security_result = hr; }, kFailure,
       "CoInitializeSecurity", {}},
      {"CoCreateInstance fails",
       [](FakePlatform& p, HRESULT hr) { p.create_instance_result = hr; }, kFailure,
       "CoCreateInstance", {}},
      {"ConnectServer fails",
       [](FakePlatform& p, HRESULT hr) { p.connect_result = hr; }, kFailure,
       "ConnectServer locator ROOT\\CIMV2", {"Release locator"}},
      {"CoSetProxyBlanket fails",
       [](FakePlatform& p, HRESULT hr) { p.proxy_blanket_result = hr; }, kFailure,
       "CoSetProxyBlanket services", {"Release services", "Release locator"}},
      {"ExecQuery fails",
       [](FakePlatform& p, HRESULT hr) { p.exec_query_result = hr; }, kFailure,
       "ExecQuery services WQL", {"Release services", "Release locator"}},
      {"Next gives no object",
       [](FakePlatform& p, HRESULT) { p.next_result = kWBEM_S_FALSE; }, kWBEM_S_FALSE,
       "Next enumerator", {"Release enumerator", "Release services", "Release locator"}},
      {"Next times out",
       [](FakePlatform& p, HRESULT) { p.next_result = kWBEM_S_TIMEDOUT; }, kWBEM_S_TIMEDOUT,
       "Next enumerator", {"Release enumerator", "Release services", "Release locator"}},
      {"Next fails",
       [](FakePlatform& p, HRESULT hr) { p.next_result = hr; }, kFailure,
       "Next enumerator", {"Release enumerator", "Release services", "Release locator"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    c.arrange(platform, kFailure);
    EXPECT_EQ(QueryInstalledUpdate(platform, u"KB123"), c.result);
    // Nothing after the failed step, then the strings freed and the filled
    // pointers released, in that order.
    EXPECT_THAT(platform.CallsFrom(c.last_step),
                ElementsAreArray(Join({c.last_step}, Join(kFreeStrings, c.releases))));
    EXPECT_EQ(platform.objects_held, 0);
    EXPECT_EQ(platform.strings_held, 0);
  }
}

TEST(QueryInstalledUpdateTest, PositiveCodesFromTheStepsLetTheQueryGoOn) {
  // Only a failure ends the query early; S_FALSE and other success codes
  // are successes, and the answer is still the wait's.
  struct Case {
    const char* name;
    void (*arrange)(FakePlatform&, HRESULT);
  };
  const Case cases[] = {
      {"CoInitializeSecurity", [](FakePlatform& p, HRESULT hr) { p.security_result = hr; }},
      {"CoCreateInstance", [](FakePlatform& p, HRESULT hr) { p.create_instance_result = hr; }},
      {"ConnectServer", [](FakePlatform& p, HRESULT hr) { p.connect_result = hr; }},
      {"CoSetProxyBlanket", [](FakePlatform& p, HRESULT hr) { p.proxy_blanket_result = hr; }},
      {"ExecQuery", [](FakePlatform& p, HRESULT hr) { p.exec_query_result = hr; }},
  };
  for (const Case& c : cases) {
    for (const HRESULT positive : {kS_FALSE, kWBEM_S_TIMEDOUT, HRESULT{0x7FFFFFFF}}) {
      SCOPED_TRACE(std::string(c.name) + " answers " + std::to_string(positive));
      FakePlatform platform;
      c.arrange(platform, positive);
      platform.next_result = kWBEM_S_FALSE;
      EXPECT_EQ(QueryInstalledUpdate(platform, u"KB123"), kWBEM_S_FALSE);
      EXPECT_EQ(platform.CallsStartingWith("Next").size(), 1u);
      EXPECT_EQ(platform.objects_held, 0);
      EXPECT_EQ(platform.strings_held, 0);
    }
  }
}

TEST(QueryInstalledUpdateTest, OutOfMemoryForAStringReturnsAfterFreeingTheOthers) {
  struct Case {
    int failing_string;
    std::vector<std::string> frees;
  };
  const Case cases[] = {
      {1, {}},
      {2, {"SysFreeString ROOT\\CIMV2"}},
      {3, {"SysFreeString WQL", "SysFreeString ROOT\\CIMV2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing_string);
    FakePlatform platform;
    platform.fail_string_number = c.failing_string;
    EXPECT_EQ(QueryInstalledUpdate(platform, u"KB123"), kE_OUTOFMEMORY);
    EXPECT_EQ(platform.CallsStartingWith("SysAllocString").size(),
              static_cast<std::size_t>(c.failing_string))
        << "no string is made after the one that failed";
    EXPECT_THAT(platform.CallsStartingWith("SysFreeString"), ElementsAreArray(c.frees));
    EXPECT_TRUE(platform.CallsStartingWith("Co").empty()) << "no COM call before the strings";
    EXPECT_TRUE(platform.CallsStartingWith("Release").empty());
    EXPECT_EQ(platform.strings_held, 0);
  }
}

TEST(QueryInstalledUpdateTest, QueryTextHoldsTheTargetUnchanged) {
  struct Case {
    std::u16string target;
    std::size_t length;
  };
  const Case cases[] = {
      {u"KB123", 62}, {u"KB0", 60}, {u"KB-5", 61}, {u"KB-2147483648", 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Narrow(c.target));
    FakePlatform platform;
    EXPECT_EQ(QueryInstalledUpdate(platform, c.target.c_str()), kS_OK);
    EXPECT_EQ(platform.query_text,
              u"SELECT * FROM Win32_QuickFixEngineering WHERE HotFixId=\"" + c.target + u"\"");
    EXPECT_EQ(platform.query_text.size(), c.length);
  }
}

TEST(QueryInstalledUpdateTest, TargetTooLongForTheQueryMakesNoString) {
  // No target from the parser comes near this; the bound still holds.
  const std::u16string target(kQueryTextChars, u'9');
  FakePlatform platform;
  EXPECT_EQ(QueryInstalledUpdate(platform, target.c_str()), kE_INSUFFICIENT_BUFFER);
  EXPECT_TRUE(platform.calls.empty());
}

}  // namespace
}  // namespace syscheck
