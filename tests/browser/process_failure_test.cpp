#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/process_failure.h"
#include "browser/uri_for_log.h"

namespace quorvane {
namespace {

using Response = FailureResponse;

// Each row: a failure of |kind| |seconds| after the first; |expected| is the shell's answer.
TEST(FailurePolicy, RecoversAFewTimesAMinuteThenGivesUp) {
    struct Row {
        const char* what;
        int kind;
        double seconds;
        Response expected;
    };
    const std::vector<Row> rows = {
        {"renderer 1", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, 0, Response::Reload},
        {"unresponsive", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE, 1,
         Response::LogOnly},
        {"frame renderer", COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, 2,
         Response::LogOnly},
        {"GPU", COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, 3, Response::LogOnly},
        {"utility", COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED, 3, Response::LogOnly},
        {"a kind added later", 42, 4, Response::LogOnly},
        {"renderer 2", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, 30, Response::Reload},
        // The first renderer exit has left the minute: two in it again.
        {"renderer 3", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, 60, Response::Reload},
        {"browser 1", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, 61,
         Response::RestartBrowser},
        {"renderer 4", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, 89.9,
         Response::GiveUp},
        {"browser 2, 61 s later", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, 122,
         Response::RestartBrowser},
        {"browser 3, 59 s later", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, 181,
         Response::GiveUp},
    };
    FailurePolicy policy;
    const ULONGLONG start = 5000000;
    for (const Row& row : rows) {
        const auto now = start + static_cast<ULONGLONG>(row.seconds * 1000);
        EXPECT_EQ(policy.respond(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(row.kind), now),
                  row.expected)
            << row.what;
    }
}

TEST(UriForLog, KeepsOnlySchemeAndHost) {
    const struct {
        const wchar_t* uri;
        const char* logged;
    } cases[] = {
        {L"https://example.com/path?q=secret#frag", "https://example.com"},
        {L"HTTP://Example.COM:8080/", "http://Example.COM"},
        {L"https://user:password@example.com/x", "https://example.com"},
        {L"https://a@b@example.com", "https://example.com"},
        {L"http://[::1]:8000/x", "http://[::1]"},
        {L"https://example.com", "https://example.com"},
        {L"https://example.com?x", "https://example.com"},
        {L"https:\\\\example.com\\x", "https://example.com"},
        {L"mailto:player@example.com", "mailto:"},
        {L"javascript:alert(document.cookie)", "javascript:"},
        {L"data:text/html,<b>hi</b>", "data:"},
        {L"file:///C:/Users/Player/save.dat", "file://"},
        {L"caf\u00E9://x", "(invalid)"},
        {L"https://\u00E9t\u00E9.example/", "https://\xC3\xA9t\xC3\xA9.example"},
        {L"no scheme at all", "(invalid)"},
        {L":empty", "(invalid)"},
        {L"", "(invalid)"},
        {L"1http://x", "(invalid)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(schemeAndHost(c.uri), c.logged);
    EXPECT_EQ(schemeAndHost(L"https://" + std::wstring(1000, L'h') + L"/x").size(),
              8u + 255u);
}

}  // namespace
}  // namespace quorvane
