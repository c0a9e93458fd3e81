// The preferences file: the exact text written, what loads, and every way a load fails.
#include "tests/support/temp_dir.h"
#include "twkplugin/src/prefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sys/stat.h>

namespace twk {
namespace {

using twk_test::TempDir;

using twk_test::read_file;

// Checks the settings file from both sides: saved files are compared byte for byte with the
// expected text, and loads start from text the tests write to a temporary folder. load_text writes
// to the very path that load_prefs then reads, so a later call replaces the earlier file. The
// window helpers build a complete window as a value and as JSON, and the failure cases spoil one
// member of it at a time. The last tests cover what save and load do with links, special files and
// leftovers of an interrupted save.
TWKWindowPref window(std::string term, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom) {
    TWKWindowPref w;
    w.search_term = std::move(term);
    w.pos_left = left;
    w.pos_top = top;
    w.pos_right = right;
    w.pos_bottom = bottom;
    return w;
}

// A complete window object with one member replaced (or removed, when the value is empty).
std::string window_json(std::string_view key = "", std::string_view value = "") {
    // The values are raw JSON, pasted in without quoting or checks. A caller can therefore smuggle
    // in more members: the value "true, \"regex\": false" for "regex" yields an object with that
    // key twice.
    const std::pair<std::string_view, std::string_view> members[] = {
        {"search_term", "\"sim/\""},
        {"regex", "true"},
        {"case_sensitive", "false"},
        {"datarefs_commands", "\"command\""},
        {"change_filter", "\"big_changes\""},
        {"pos_left", "10"},
        {"pos_top", "300"},
        {"pos_right", "410"},
        {"pos_bottom", "0"},
    };
    std::string out = "{";
    for (const auto& [k, v] : members) {
        // The default empty key equals no member, so a call without arguments gives the object
        // unchanged.
        const std::string_view text = k == key ? value : v;
        if (k == key && value.empty())
            continue;
        // A length above 1 means a member already follows the opening brace. Testing the text
        // rather than the position keeps the commas right when "search_term", the first member, is
        // the one removed.
        out += (out.size() > 1 ? ", \"" : "\"") + std::string(k) + "\": " + std::string(text);
    }
    return out + "}";
}

class PrefsFile : public ::testing::Test {
protected:
    // Returns the result of the load untouched, so that callers can check either the preferences
    // or the error text.
    kolv::Result<std::shared_ptr<TWKPrefs>> load_text(std::string_view text) {
        dir_.write("tarnwick.json", text);
        return load_prefs(file_);
    }

    // Must stay declared before file_, whose initializer uses its path; members are initialized in
    // order of declaration.
    TempDir dir_;
    std::filesystem::path file_ = dir_.path() / "tarnwick.json";
};

TEST_F(PrefsFile, SavesTheExactLayoutWithNoWindows) {
    // These are the values of a default-constructed TWKPrefs, which are not those of an empty
    // file: here auto_reload_plugins and impersonate_dre are false. The text has no line break
    // after the last brace.
    ASSERT_TRUE(TWKPrefs{}.save(file_));
    EXPECT_EQ(read_file(file_), "{\n"
                                "  \"auto_reload_plugins\": false,\n"
                                "  \"impersonate_dre\": false,\n"
                                "  \"debug_mode\": false,\n"
                                "  \"windows\": [],\n"
                                "  \"update_rate\": 0.0,\n"
                                "  \"deep_aircraft_scan\": true,\n"
                                "  \"web_access\": false,\n"
                                "  \"web_port\": 0,\n"
                                "  \"web_allow_lan\": false,\n"
                                "  \"web_token\": \"\",\n"
                                "  \"web_mcp\": false\n"
                                "}");
}

TEST_F(PrefsFile, SavesWindowsInOrderWithEscapedTerms) {
    TWKPrefs prefs;
    prefs.auto_reload_plugins = true;
    prefs.debug_mode = true;
    prefs.update_rate = 10.0f;
    prefs.windows.push_back(window("a\"b\\c\n\x01\xc3\xa9", -5, 800, 395, 500));
    prefs.windows.back().regex = true;
    prefs.windows.back().change_filter = ChangeFilterType::AllChanges;
    // An empty term and an all-zero position are still written in full, since a window lacking a
    // member would not load again.
    prefs.windows.push_back(window("", 0, 0, 0, 0));
    prefs.windows.back().case_sensitive = true;
    prefs.windows.back().datarefs_commands = CommandDatarefFilterType::Dataref;
    ASSERT_TRUE(prefs.save(file_));
    EXPECT_EQ(read_file(file_), "{\n"
                                "  \"auto_reload_plugins\": true,\n"
                                "  \"impersonate_dre\": false,\n"
                                "  \"debug_mode\": true,\n"
                                "  \"windows\": [\n"
                                "    {\n"
                                "      \"search_term\": \"a\\\"b\\\\c\\n\\u0001\xc3\xa9\",\n"
                                "      \"regex\": true,\n"
                                "      \"case_sensitive\": false,\n"
                                "      \"datarefs_commands\": \"all\",\n"
                                "      \"change_filter\": \"all_changes\",\n"
                                "      \"pos_left\": -5,\n"
                                "      \"pos_top\": 800,\n"
                                "      \"pos_right\": 395,\n"
                                "      \"pos_bottom\": 500\n"
                                "    },\n"
                                "    {\n"
                                "      \"search_term\": \"\",\n"
                                "      \"regex\": false,\n"
                                "      \"case_sensitive\": true,\n"
                                "      \"datarefs_commands\": \"dataref\",\n"
                                "      \"change_filter\": \"all\",\n"
                                "      \"pos_left\": 0,\n"
                                "      \"pos_top\": 0,\n"
                                "      \"pos_right\": 0,\n"
                                "      \"pos_bottom\": 0\n"
                                "    }\n"
                                "  ],\n"
                                "  \"update_rate\": 10.0,\n"
                                "  \"deep_aircraft_scan\": true,\n"
                                "  \"web_access\": false,\n"
                                "  \"web_port\": 0,\n"
                                "  \"web_allow_lan\": false,\n"
                                "  \"web_token\": \"\",\n"
                                "  \"web_mcp\": false\n"
                                "}");
    auto loaded = load_prefs(file_);
    ASSERT_TRUE(loaded) << loaded.error_text();
    // Compares the whole structure, so the order of the windows counts as well.
    EXPECT_EQ(*loaded.value(), prefs);
}

TEST_F(PrefsFile, WritesTheShortestFloatThatReadsBack) {
    // Whole numbers keep a ".0", and 0.1f comes out as 0.1 rather than as the longer digits of its
    // value widened to double. Very large values change to an exponent, as 1e20f shows.
    const std::pair<float, std::string_view> cases[] = {
        {0.0f, "0.0"},   {10.0f, "10.0"},         {7.5f, "7.5"},    {0.1f, "0.1"},
        {-2.0f, "-2.0"}, {100000.0f, "100000.0"}, {1e20f, "1e+20"}, {3.3333333f, "3.3333333"},
    };
    for (const auto& [rate, text] : cases) {
        TWKPrefs prefs;
        prefs.update_rate = rate;
        EXPECT_THAT(prefs.to_json(),
                    ::testing::HasSubstr("\"update_rate\": " + std::string(text) + ",\n"));
    }
    // Any float, tiny, huge or in between, comes back bit for bit.
    std::mt19937 random(7);
    // 0x7f7fffff is the bit pattern of the largest finite float and infinity starts one above it.
    // The range thus holds the non-negative finite values, with no infinity or NaN, which JSON has
    // no number for.
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7f7fffffu);
    for (int i = 0; i < 300; ++i) {
        TWKPrefs prefs;
        const std::uint32_t b = bits(random);
        // Copies the bits into the float; converting the integer would give its numeric value
        // instead.
        std::memcpy(&prefs.update_rate, &b, sizeof b);
        ASSERT_TRUE(prefs.save(file_));
        auto loaded = load_prefs(file_);
        ASSERT_TRUE(loaded) << loaded.error_text() << " for " << read_file(file_);
        // Without NaN or a negative zero in the range, equal values here also mean equal bits.
        EXPECT_EQ(loaded.value()->update_rate, prefs.update_rate) << read_file(file_);
    }
}

TEST_F(PrefsFile, EmptyObjectTakesTheFileDefaults) {
    // White space around the object is allowed, unlike the second object of the "TrailingText"
    // case.
    auto loaded = load_text(" {} \n");
    ASSERT_TRUE(loaded) << loaded.error_text();
    const TWKPrefs& prefs = *loaded.value();
    // Keys missing from the file do not simply keep the values of a new TWKPrefs:
    // auto_reload_plugins and impersonate_dre are false there but true here. A change to either
    // set of defaults must not be carried over to the other unnoticed.
    EXPECT_TRUE(prefs.auto_reload_plugins);
    EXPECT_TRUE(prefs.impersonate_dre);
    EXPECT_FALSE(prefs.debug_mode);
    EXPECT_TRUE(prefs.windows.empty());
    EXPECT_EQ(prefs.update_rate, 0.0f);
}

TEST_F(PrefsFile, WholeAircraftScanIsOnUnlessTheFileTurnsItOff) {
    EXPECT_TRUE(TWKPrefs{}.deep_aircraft_scan);
    for (const auto& [text, expected] :
         {std::pair{"{}", true}, std::pair{R"({"deep_aircraft_scan": false})", false},
          std::pair{R"({"deep_aircraft_scan": true})", true}}) {
        SCOPED_TRACE(text);
        auto loaded = load_text(text);
        ASSERT_TRUE(loaded) << loaded.error_text();
        EXPECT_EQ(loaded.value()->deep_aircraft_scan, expected);
    }
    // A number does not stand in for a boolean.
    EXPECT_FALSE(load_text(R"({"deep_aircraft_scan": 1})"));
    // A repeated key fails even when both values agree.
    EXPECT_FALSE(load_text(R"({"deep_aircraft_scan": true, "deep_aircraft_scan": true})"));
}

TEST_F(PrefsFile, WebAccessIsOffUntilTheFileTurnsItOn) {
    // The defaults of the structure itself, before a file has been read.
    const TWKPrefs defaults;
    EXPECT_FALSE(defaults.web_access);
    EXPECT_FALSE(defaults.web_allow_lan);
    EXPECT_EQ(defaults.web_port, 0);
    EXPECT_FALSE(defaults.web_mcp);
    // The values set here differ from the defaults, so a key that was not read would show.
    auto loaded = load_text(R"({"web_access": true, "web_port": 8090, "web_allow_lan": true,
                                "web_token": "a1", "web_mcp": true})");
    ASSERT_TRUE(loaded) << loaded.error_text();
    EXPECT_TRUE(loaded.value()->web_access);
    EXPECT_EQ(loaded.value()->web_port, 8090);
    EXPECT_TRUE(loaded.value()->web_allow_lan);
    EXPECT_EQ(loaded.value()->web_token, "a1");
    EXPECT_TRUE(loaded.value()->web_mcp);
    ASSERT_TRUE(loaded.value()->save(file_));
    auto again = load_prefs(file_);
    ASSERT_TRUE(again) << again.error_text();
    EXPECT_EQ(*again.value(), *loaded.value());
    // The port must fit 16 bits, so 65536 is the first value too large. The others have the wrong
    // sign or the wrong type, and each makes the whole load fail instead of falling back to a
    // default.
    for (const char* bad :
         {R"({"web_port": 65536})", R"({"web_port": -1})", R"({"web_port": "8086"})",
          R"({"web_token": 5})", R"({"web_access": 1})", R"({"web_mcp": "yes"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(load_text(bad));
    }
}

TEST_F(PrefsFile, ReadsKeysInAnyOrderAndSkipsUnknownOnes) {
    // The unknown "extra" object holds an "update_rate" of its own with a string as its value.
    // Were it taken for the real key, the load would fail on the type or on a duplicate, so its
    // success shows that skipping covers whole nested values.
    auto loaded = load_text(
        R"({"update_rate": 3, "extra": {"a": [1, {"b": null}], "update_rate": "x"},
            "windows": [)" +
        window_json("pos_top", "-2147483648, \"more\": [[{}]]") + ", " +
        window_json("pos_bottom", "2147483647") +
        R"(], "debug_mode": true, "impersonate_dre": false, "auto_reload_plugins": false,
            "z": [true, 1.5, "s"]})");
    ASSERT_TRUE(loaded) << loaded.error_text();
    const TWKPrefs& prefs = *loaded.value();
    // The file says 3 without a fraction; an integer is accepted for the rate.
    EXPECT_EQ(prefs.update_rate, 3.0f);
    EXPECT_TRUE(prefs.debug_mode);
    EXPECT_FALSE(prefs.impersonate_dre);
    EXPECT_FALSE(prefs.auto_reload_plugins);
    ASSERT_EQ(prefs.windows.size(), 2u);
    // Starts from the values window_json gives when nothing is replaced, with the top at the
    // lowest 32-bit integer. The "more" member pasted in behind it is unknown and must be skipped
    // inside a window too.
    TWKWindowPref expected = window("sim/", 10, std::numeric_limits<std::int32_t>::min(), 410, 0);
    expected.regex = true;
    expected.datarefs_commands = CommandDatarefFilterType::Command;
    expected.change_filter = ChangeFilterType::BigChanges;
    EXPECT_EQ(prefs.windows[0], expected);
    // The first window's top does not carry over; the second has the usual 300 and, at the bottom,
    // the highest 32-bit integer.
    EXPECT_EQ(prefs.windows[1].pos_top, 300);
    EXPECT_EQ(prefs.windows[1].pos_bottom, std::numeric_limits<std::int32_t>::max());

    // Unknown keys do not survive the next save.
    ASSERT_TRUE(prefs.save(file_));
    // Loading drops what it does not know, and save writes from the structure alone.
    EXPECT_THAT(read_file(file_), ::testing::Not(::testing::HasSubstr("extra")));
}

struct BadFile {
    const char* name;
    // A std::string because the "Binary" case contains NUL bytes, at which a plain C string would
    // end.
    std::string text;
    // Part of the message is enough, so wording around it may differ.
    const char* error;
};

// The case's name stands for it in test output.
void PrintTo(const BadFile& file, std::ostream* os) {
    *os << file.name;
}

class BadPrefsFile : public PrefsFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadPrefsFile, FailsTheWholeLoad) {
    auto loaded = load_text(GetParam().text);
    // A single bad member must leave no preferences at all, not a partly filled structure.
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.error_text(), ::testing::HasSubstr(GetParam().error));
}

// The window goes in unchecked, so that a case can put "[]" in its place. "TruncatedWindows" keeps
// 60 characters of the result: 33 up to and including the opening bracket of the list, then 27 of
// the window, which ends in the middle of the key "regex".
std::string with_window(const std::string& window) {
    return R"({"debug_mode": true, "windows": [)" + window + "]}";
}

// Numbers fail at different stages, hence the different messages. 2147483648 is a proper integer
// one above the 32-bit range, while 99999999999999999999 does not fit 64 bits and is no longer
// seen as an integer. Likewise 1e39 fits a double but not a float, whose largest value is about
// 3.4e38, and 1e400 already overflows the double.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPrefsFile,
    ::testing::Values(
        BadFile{"Empty", "", "unexpected end of input"},
        BadFile{"OnlyWhitespace", " \n\t", "unexpected end of input"},
        BadFile{"Truncated", R"({"debug_mode": tr)", "parse error"},
        BadFile{"TruncatedWindows", with_window(window_json()).substr(0, 60), "parse error"},
        BadFile{"Binary",
                std::string("\x7f"
                            "ELF\0\0\x01\xff",
                            8),
                "parse error"},
        BadFile{"TrailingText", "{} {}", "parse error"},
        BadFile{"NotAnObject", "[]", "expected an object, found an array"},
        BadFile{"DuplicateTopKey", R"({"debug_mode": true, "debug_mode": false})",
                "duplicate field \"debug_mode\""},
        BadFile{"DuplicateWindowKey", with_window(window_json("regex", "true, \"regex\": false")),
                "duplicate field \"regex\""},
        BadFile{"MissingWindowKey", with_window(window_json("pos_bottom", "")),
                "missing field \"pos_bottom\""},
        BadFile{"MissingSearchTerm", with_window(window_json("search_term", "")),
                "missing field \"search_term\""},
        BadFile{"UnknownTypeFilter", with_window(window_json("datarefs_commands", "\"datarefs\"")),
                "unknown variant \"datarefs\""},
        BadFile{"UnknownChangeFilter", with_window(window_json("change_filter", "\"All\"")),
                "unknown variant \"All\""},
        BadFile{"PositionAboveInt32", with_window(window_json("pos_left", "2147483648")),
                "out of the signed 32-bit range"},
        BadFile{"PositionBelowInt32", with_window(window_json("pos_top", "-2147483649")),
                "out of the signed 32-bit range"},
        BadFile{"PositionBeyondInt64", with_window(window_json("pos_top", "99999999999999999999")),
                "expected an integer"},
        BadFile{"PositionFraction", with_window(window_json("pos_right", "1.0")),
                "expected an integer"},
        BadFile{"PositionString", with_window(window_json("pos_right", "\"1\"")),
                "expected an integer"},
        BadFile{"TermNotString", with_window(window_json("search_term", "5")), "expected a string"},
        BadFile{"SwitchAsString", R"({"debug_mode": "true"})", "expected a boolean"},
        BadFile{"SwitchAsNull", R"({"impersonate_dre": null})", "expected a boolean"},
        BadFile{"RateAsString", R"({"update_rate": "10"})", "expected a number"},
        BadFile{"RateBeyondFloat", R"({"update_rate": 1e39})", "out of the 32-bit float range"},
        BadFile{"RateBeyondDouble", R"({"update_rate": 1e400})", "number overflow"},
        BadFile{"WindowsNotArray", R"({"windows": {}})", "expected an array"},
        BadFile{"WindowNotObject", with_window("[]"), "expected an object"},
        BadFile{"InvalidUtf8InString", "{\"x\": \"\xff\"}", "ill-formed UTF-8"},
        BadFile{"DeepUnterminated", "{\"x\": " + std::string(1'000'000, '['), "parse error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsFile, MissingFileIsAnError) {
    // An absent file is reported to the caller and not turned into default preferences.
    auto loaded = load_prefs(dir_.path() / "absent.json");
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.error_text(), ::testing::HasSubstr("No such file"));
}

TEST_F(PrefsFile, FolderOrLoopInsteadOfAFileIsAnError) {
    EXPECT_FALSE(load_prefs(dir_.path()));
    // The link points to itself, so following it never reaches a file. Both directions must report
    // that as an error.
    std::filesystem::create_symlink(dir_.path() / "loop", dir_.path() / "loop");
    EXPECT_FALSE(load_prefs(dir_.path() / "loop"));
    EXPECT_FALSE(TWKPrefs{}.save(dir_.path() / "loop"));
}

TEST_F(PrefsFile, DeepNestingAndHugeValuesAreSkippedNotFatal) {
    // A million levels of nesting and 100 MB of text in keys nobody reads.
    std::string text = "{\"deep\": " + std::string(1'000'000, '[') + std::string(1'000'000, ']') +
                       ", \"big\": \"" + std::string(100u << 20, 'x') + "\", \"debug_mode\": true}";
    // The key that is read comes after both big values, so it arrives only if the parser got past
    // them. A parser that called itself once per level could run out of stack on the million
    // brackets.
    auto loaded = load_text(text);
    ASSERT_TRUE(loaded) << loaded.error_text();
    EXPECT_TRUE(loaded.value()->debug_mode);
}

TEST_F(PrefsFile, FailedSaveLeavesTheOldFileWhole) {
    TWKPrefs old;
    old.debug_mode = true;
    ASSERT_TRUE(old.save(file_));
    const std::string before = read_file(file_);

    // The temporary file cannot be created: a folder stands in its way.
    std::filesystem::create_directory(dir_.path() / "tarnwick.json.tmp");
    TWKPrefs changed;
    changed.update_rate = 5.0f;
    EXPECT_FALSE(changed.save(file_));
    // The comparison is on the bytes, so a file emptied or half rewritten by the failed save would
    // show.
    EXPECT_EQ(read_file(file_), before);

    // Save does not create missing folders.
    EXPECT_FALSE(changed.save(dir_.path() / "no-such-folder" / "tarnwick.json"));
}

TEST_F(PrefsFile, SaveThroughALinkReplacesItsTarget) {
    std::filesystem::create_directory(dir_.path() / "real");
    // The link dangles at this point: its folder exists but "prefs.json" does not.
    std::filesystem::create_symlink(dir_.path() / "real" / "prefs.json", file_);
    TWKPrefs prefs;
    prefs.impersonate_dre = true;
    // Saved twice on purpose: the first call creates the link's target and the second replaces an
    // existing one. Renaming a temporary file onto the link's own path would turn the link into a
    // plain file, which the check below rules out.
    ASSERT_TRUE(prefs.save(file_));
    ASSERT_TRUE(prefs.save(file_));
    EXPECT_TRUE(std::filesystem::is_symlink(file_));
    auto loaded = load_prefs(dir_.path() / "real" / "prefs.json");
    ASSERT_TRUE(loaded) << loaded.error_text();
    EXPECT_TRUE(loaded.value()->impersonate_dre);
}

TEST_F(PrefsFile, ALinkToSomethingElseThanAFileIsNeverReplaced) {
    const std::filesystem::path fifo = dir_.path() / "fifo";
    // Nobody reads from this FIFO, so a plain blocking open for writing would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& target :
         {std::filesystem::path("/dev/null"), dir_.path(), fifo}) {
        SCOPED_TRACE(target.string());
        // Removes the link of the previous round and not what it points to; in the first round
        // there is nothing to remove, which is no error.
        std::filesystem::remove(file_);
        std::filesystem::create_symlink(target, file_);
        // Taken on the target itself before saving, to show afterwards that a device, a folder or
        // a FIFO has not become a regular file.
        const auto type_before = std::filesystem::status(target).type();
        // The save reports success although no file can be replaced here, unlike the looping link
        // above, which is an error.
        EXPECT_TRUE(TWKPrefs{}.save(file_));
        EXPECT_TRUE(std::filesystem::is_symlink(file_));
        EXPECT_EQ(std::filesystem::read_symlink(file_), target);
        EXPECT_EQ(std::filesystem::status(target).type(), type_before);
        // The temporary file must not appear beside the link either.
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / "tarnwick.json.tmp"));
    }
}

TEST_F(PrefsFile, AnInvalidFileIsKeptOnceAsTheLatestCopy) {
    // One text is cut short and the other repeats a key, so a file that is well-formed JSON but
    // refused by the loader is kept as well.
    for (const std::string_view bad :
         {"{\"debug_mode\": tru", "{\"windows\": [], \"windows\": []}"}) {
        ASSERT_FALSE(load_text(bad));
        auto kept = keep_invalid_prefs(file_);
        ASSERT_TRUE(kept) << kept.error_text();
        // The same name in both rounds: the second copy replaces the first, so bad files do not
        // pile up.
        EXPECT_EQ(kept.value(), dir_.path() / "tarnwick.json.bad");
        EXPECT_EQ(read_file(kept.value()), bad);
        // The original stays in place; keeping it is a copy and not a move.
        EXPECT_EQ(read_file(file_), bad);
    }
    // With no file to copy there is nothing to keep, and that is an error.
    EXPECT_FALSE(keep_invalid_prefs(dir_.path() / "absent.json"));
}

TEST_F(PrefsFile, TemporariesOfAKilledSaveAreRemovedBesideTheLinkTarget) {
    std::filesystem::create_directory(dir_.path() / "real");
    std::filesystem::create_symlink(dir_.path() / "real" / "prefs.json", file_);
    // Stands for a save that was killed midway. The temporary is named after the link's target and
    // lies in the target's folder, so it is "real/prefs.json.tmp" and not "tarnwick.json.tmp". The
    // target itself does not exist here, and the link must be followed all the same.
    dir_.write("real/prefs.json.tmp", "{\"debug");
    // The paths removed are returned, so the caller can tell what was cleared away.
    EXPECT_EQ(remove_stale_prefs_temporaries(file_),
              std::vector<std::filesystem::path>{dir_.path() / "real" / "prefs.json.tmp"});
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "real" / "prefs.json.tmp"));
}

} // namespace
} // namespace twk
