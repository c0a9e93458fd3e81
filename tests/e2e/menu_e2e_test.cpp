// The plug-in's menu as the user sees it: first-run check marks, debug mode switched on from the
// menu, and the update-rate marks for stored rates and clicks.
#include "tests/e2e/e2e_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace twk_e2e {
namespace {

using testing::HasSubstr;

constexpr const char* RATES[] = {"1 Hz", "2 Hz", "5 Hz", "10 Hz", "20 Hz", "50 Hz", "Full"};

std::string expect_check(const std::string& item, bool checked) {
    return "expect-menu-check " + script_word("Tarnwick/" + item) +
           (checked ? " checked\n" : " unchecked\n");
}

// Exactly `checked` of the rate items carries the mark.
std::string expect_rate(const std::string& checked) {
    std::string lines;
    for (const char* rate : RATES)
        lines += expect_check(std::string("Update rate/") + rate, rate == checked);
    return lines;
}

TEST(Menu, FirstRunMarksAndDebugModeFromTheMenu) {
    World world;
    const RunResult run = world.run(expect_check("Reload plugins on modification", false) +
                                    expect_check("Enable debug mode", false) + expect_rate("Full") +
                                    "frames 2\n"
                                    "menu \"Tarnwick/Enable debug mode\"\n" +
                                    expect_check("Enable debug mode", true) + "frames 2\n");
    EXPECT_EQ(run.exit_code, 0) << run;

    // Before the click only the line written before the preferences were read is at trace.
    const std::vector<std::string> log = run.log_lines();
    const auto switched =
        std::find(log.begin(), log.end(), "Tarnwick:TRACE - Debug mode set: true");
    ASSERT_NE(switched, log.end()) << run;
    const auto is_trace = [](const std::string& l) { return l.starts_with("Tarnwick:TRACE - "); };
    EXPECT_EQ(std::count_if(log.begin(), switched, is_trace), 1) << run;
    EXPECT_GE(std::count_if(switched + 1, log.end(), is_trace), 1) << run;
    EXPECT_THAT(twk_test::read_file(world.prefs_dir() / "tarnwick.json"),
                HasSubstr("\"debug_mode\": true"));
}

struct RateCase {
    const char* stored;
    // A rate item clicked before the marks are checked; empty for none.
    std::string click;
    std::string checked;
    // The rate the preferences file holds after the run.
    const char* saved;
};

TEST(Menu, RateMarksFollowTheStoredRateAndClicks) {
    const RateCase cases[] = {
        // Half way between 5 and 10: the later item wins.
        {"7.5", "", "10 Hz", "7.5"},
        {"3.0", "", "2 Hz", "3.0"},
        // A click on the checked item takes its mark off, and the rate puts it back.
        {"7.5", "10 Hz", "10 Hz", "10.0"},
        {"0", "50 Hz", "50 Hz", "50.0"},
        {"12", "Full", "Full", "0.0"},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(std::string("stored ") + c.stored + ", clicked " + c.click);
        World world;
        world.write_prefs(std::string(R"({"impersonate_dre": false, "update_rate": )") + c.stored +
                          "}");
        const std::string click =
            c.click.empty() ? "" : "menu " + script_word("Tarnwick/Update rate/" + c.click) + "\n";
        const RunResult run = world.run(click + expect_rate(c.checked));
        EXPECT_EQ(run.exit_code, 0) << run;
        EXPECT_THAT(twk_test::read_file(world.prefs_dir() / "tarnwick.json"),
                    HasSubstr(std::string("\"update_rate\": ") + c.saved + ",\n"));
    }
}

} // namespace
} // namespace twk_e2e
