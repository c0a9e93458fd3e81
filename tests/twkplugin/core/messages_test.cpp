// Messages from other plug-ins and the published dataref, against the stand-in host.
#include "kolv/src/sim/services.h"
#include "kolv/src/sim/xplm_scope.h"
#include "kolv/src/xplog.h"
#include "twkplugin/src/search_api.h"
#include "twkplugin/src/twk_datarefs.h"
#include "xphost/src/host.h"
#include "xphost/src/sim/commands.h"
#include "xphost/src/sim/datarefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

// From the public header compiled as C.
extern "C" std::size_t twk_c_search_request_size(void);
// Declared by hand, so the signature must be kept equal to the definition in the C file; C linkage
// lets the linker match the two.
extern "C" std::size_t twk_c_result_count_offset(void);

namespace twk {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What one search handed to its callback. A refcon_seen that is still null means the callback did
// not run.
struct Collected {
    void* refcon_seen = nullptr;
    std::vector<std::string> names;
};

// The sender's own pointer comes back as refcon and leads to the Collected to fill. The name is
// copied, so nothing here depends on how long the pointer stays valid.
void collect(void* refcon, const char* name) {
    auto* c = static_cast<Collected*>(refcon);
    c->refcon_seen = refcon;
    c->names.emplace_back(name);
}

// Chosen to tell the search options apart: "a.b" matches one name as literal text and two as a
// regex, and "sim/SHOUT" shows case handling. The command stands last here but first in the
// expected results, so a search that kept the order of adding would fail.
const std::vector<std::string> SIM_NAMES = {"sim/cockpit/radio/com1", "sim/flightmodel/a.b",
                                            "sim/flightmodel/axb", "sim/SHOUT", "sim/cockpit/push"};

class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        // The log goes to the host, where the tests read it back. The level has to let debug lines
        // through, since several tests look for them.
        kolv::init_xplog("Tarnwick", kolv::sim::xplm_services().log_writer());
        kolv::set_log_level(kolv::LogLevel::Trace);
        auto& datarefs = host_.datarefs();
        datarefs.define("sim/cockpit/radio/com1", xphost::DataType::Int, true);
        datarefs.define("sim/flightmodel/a.b", xphost::DataType::Float, false);
        datarefs.define("sim/flightmodel/axb", xphost::DataType::Float, false);
        datarefs.define("sim/SHOUT", xphost::DataType::Int, false);
        datarefs.define("sim/hidden/thing", xphost::DataType::Int, false);
        // Defined in the host but not added to the records below, so that a registration message
        // has a name to add.
        datarefs.define("other/late", xphost::DataType::Int, false);
        host_.commands().create("sim/cockpit/push", "Push");
        // Found after the first scan, so each dataref's discovery is a change.
        refs_.set_first_scan_done();
        // One call takes datarefs and the command together; the searches by kind below rely on
        // "sim/cockpit/push" having become a command.
        refs_.add(SIM_NAMES, RefSource::Xplane);
        const std::vector<std::string> ignored = {"sim/hidden/thing"};
        refs_.add(ignored, RefSource::IgnoreFile);
    }

    // Counts over the whole log of the test so far, so callers compare with a running total. Each
    // comparison adds 0 or 1.
    int count_lines(const std::string& start) const {
        int n = 0;
        for (const std::string& line : host_.log_lines())
            n += line.starts_with(start);
        return n;
    }

    // Sends a search and returns what came back; the block is the sender's, as in the SDK.
    std::pair<std::int32_t, std::vector<std::string>> search(std::uint32_t flags,
                                                             const char* terms) {
        Collected collected;
        // The first field is the block's stated size and the last the result. Starting the result
        // at 12345 makes a request that was not answered stand out from one that found nothing.
        SearchRequest request{40, flags, &collected, collect, terms, 12345};
        custom_message(7, MSG_SEARCH, &request, refs_);
        // Without a result the callback does not run and refcon_seen stays null, so the check
        // would fail for no reason.
        if (!collected.names.empty()) {
            EXPECT_EQ(collected.refcon_seen, &collected);
        }
        // Read straight after the message: the answer must be complete when custom_message
        // returns, as the request and the collection are both locals.
        return {request.result_count, collected.names};
    }

    xphost::Host host_{xphost::HostOptions::bare()};
    kolv::sim::XplmScope sdk_;
    RefRecords refs_;
};

// One request and its answer. The count and the names are kept apart because they can differ:
// "Everything" counts 6 but hands out 5, the sixth being the ignored record. Flags add up bit by
// bit, so 0x801 is the regex bit with the dataref bit, and 0x601 sets both change filters at once,
// which is refused.
struct SearchCase {
    const char* name;
    std::uint32_t flags;
    const char* terms;
    std::int32_t count;
    std::vector<std::string> names;
};

// The case's name stands for it in test output.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchMessage : public Messages, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchMessage, AnswersThroughTheCallback) {
    const SearchCase& c = GetParam();
    const auto [count, names] = search(c.flags, c.terms);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(names, c.names);
}

// The ignored record counts but is never handed out; results come in result order.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchMessage,
    ::testing::Values(SearchCase{"Everything",
                                 0x3,
                                 "",
                                 6,
                                 {"sim/cockpit/push", "sim/cockpit/radio/com1",
                                  "sim/flightmodel/a.b", "sim/flightmodel/axb", "sim/SHOUT"}},
                      SearchCase{"DatarefsOnly",
                                 0x1,
                                 "",
                                 5,
                                 {"sim/cockpit/radio/com1", "sim/flightmodel/a.b",
                                  "sim/flightmodel/axb", "sim/SHOUT"}},
                      SearchCase{"CommandsOnly", 0x2, "sim", 1, {"sim/cockpit/push"}},
                      SearchCase{"LiteralDot", 0x1, "a.b", 1, {"sim/flightmodel/a.b"}},
                      SearchCase{
                          "Regex", 0x801, "a.b", 2, {"sim/flightmodel/a.b", "sim/flightmodel/axb"}},
                      SearchCase{"Exclude", 0x3, "cockpit -push", 1, {"sim/cockpit/radio/com1"}},
                      SearchCase{"Caseless", 0x1, "shout", 1, {"sim/SHOUT"}},
                      SearchCase{"CaseSensitive", 0x101, "shout", 0, {}},
                      // A dataref that appeared after the first scan is changed; a command never
                      // pressed is not.
                      SearchCase{"OnlyChanged",
                                 0x203,
                                 "",
                                 5,
                                 {"sim/cockpit/radio/com1", "sim/flightmodel/a.b",
                                  "sim/flightmodel/axb", "sim/SHOUT"}},
                      SearchCase{"InvalidUtf8Terms", 0x3, "sim\xff", 0, {}},
                      SearchCase{"NoKind", 0x0, "", SEARCH_REJECTED, {}},
                      SearchCase{"NoKindButOthers", 0xF00, "", SEARCH_REJECTED, {}},
                      SearchCase{"BothChangeFilters", 0x601, "", SEARCH_REJECTED, {}},
                      SearchCase{"NullTerms", 0x3, nullptr, SEARCH_REJECTED, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sender built from C sees the block the plug-in reads.
TEST(MessageHeader, CAndCppAgreeOnTheSearchRequestLayout) {
    // Equal sizes alone would not do: with result_count at another offset, the answer would land
    // in the wrong field of a C sender's block.
    EXPECT_EQ(twk_c_search_request_size(), sizeof(SearchRequest));
    EXPECT_EQ(twk_c_result_count_offset(), offsetof(SearchRequest, result_count));
}

// Names the first scan found are no changes: a search for changes finds none of them.
TEST_F(Messages, NamesOfTheFirstScanAreNoChanges) {
    // A fresh set of records on which set_first_scan_done was not called, unlike the fixture's.
    // The flags 0x203 are those of the "OnlyChanged" case, which counts 5 there and must count 0
    // here.
    RefRecords first;
    first.add(SIM_NAMES, RefSource::Xplane);
    SearchRequest request{40, 0x203, nullptr, nullptr, "", 0};
    perform_search_from_message(&request, first);
    EXPECT_EQ(request.result_count, 0);
}

// A null callback is a valid request, not a rejected one: "radio" matches one name and the count
// says so.
TEST_F(Messages, SearchWithoutCallbackOnlyCounts) {
    SearchRequest request{40, 0x3, nullptr, nullptr, "radio", 0};
    perform_search_from_message(&request, refs_);
    EXPECT_EQ(request.result_count, 1);
}

TEST_F(Messages, WrongSizeIsRejectedWithoutWritingPastTheBlock) {
    // The flag tells whether the rejection is written back. On a 64-bit build result_count takes
    // bytes 32 to 35, so a block stated as 36 bytes still holds it and gets SEARCH_REJECTED, while
    // one of 35 does not and must be left as it was.
    const std::pair<std::int32_t, bool> cases[] = {{41, true}, {39, true}, {36, true},  {35, false},
                                                   {8, false}, {0, false}, {-40, false}};
    for (const auto& [size, written] : cases) {
        Collected collected;
        SearchRequest request{size, 0x3, &collected, collect, "", 77};
        perform_search_from_message(&request, refs_);
        // The starting 77 shows that a block too short for the result was not written to.
        EXPECT_EQ(request.result_count, written ? SEARCH_REJECTED : 77) << size;
        EXPECT_THAT(collected.names, IsEmpty()) << size;
    }
    // A block of just the stated eight bytes: reading or writing past it would be caught by
    // the address sanitizer.
    auto small = std::make_unique<std::array<std::int32_t, 2>>();
    (*small)[0] = 8;
    // There is no result to compare for these two calls; returning without a bad access is what
    // they check.
    perform_search_from_message(small->data(), refs_);
    perform_search_from_message(nullptr, refs_);
}

// Requests past the search limits are refused whole, so that a peer never takes a partial
// answer for the full one; names past the name limit are not even measured to their end.
TEST_F(Messages, RequestsPastTheLimitsAreRefusedWithALogLine) {
    // Every seventh term is "radio0", so terms(8) gives radio0 to radio6 and then radio0 again.
    // None of these occurs in a known name, which is why the accepted lists below count 0. Repeats
    // still use up the limit: terms(33) has only 29 different terms, yet it is refused as 33.
    const auto terms = [](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += "radio" + std::to_string(i % 7 == 0 ? 0 : i) + " ";
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        std::uint32_t flags;
        std::int32_t count;
    };
    // The log keeps the lines of earlier cases, so the expected number of refusals is carried from
    // case to case.
    int refusals = 0;
    // The pairs sit on both sides of a limit: 32 regex terms pass and 33 do not, a term of 4096
    // bytes passes and one of 4097 does not. The last case excludes its long term, so "radio"
    // still finds its one name and the result 1 shows that the search really ran.
    const Case cases[] = {
        {"20,000 terms", terms(20'000), 0x3, SEARCH_REJECTED},
        {"2,000 regex terms", terms(2'000), 0x803, SEARCH_REJECTED},
        {"33 regex terms", terms(33), 0x803, SEARCH_REJECTED},
        {"32 regex terms", "com " + terms(31), 0x803, 0},
        {"256 terms", "radio " + terms(255), 0x3, 0},
        {"a term of 4097 bytes", "radio " + std::string(4097, 'r'), 0x3, SEARCH_REJECTED},
        {"a text of 100 MB", std::string(100 << 20, ' ') + "radio", 0x3, SEARCH_REJECTED},
        {"a term of 4096 bytes", "radio -" + std::string(4096, 'r'), 0x3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collected collected;
        SearchRequest request{40, c.flags, &collected, collect, c.text.c_str(), 12345};
        custom_message(7, MSG_SEARCH, &request, refs_);
        EXPECT_EQ(request.result_count, c.count);
        // The comparison binds tighter than the addition, so the total grows by one for a refused
        // case and stays for an accepted one; the log must then hold exactly that many lines.
        EXPECT_EQ(count_lines("Tarnwick:WARN - Refused a search request: "),
                  refusals += c.count == SEARCH_REJECTED);
        // A refused request must hand out nothing, so its count is raised to zero. In the other
        // cases the ignored record does not match, and count and names agree.
        EXPECT_EQ(collected.names.size(),
                  static_cast<std::size_t>(std::max(c.count, std::int32_t{0})));
    }

    const std::size_t before = refs_.get_refs().size();
    std::string huge(200 << 20, 'n');
    // The host knows a dataref of this very name, so its refusal below comes from the length and
    // not from an unknown name.
    host_.datarefs().define(huge.substr(0, 4097), xphost::DataType::Int, false);
    custom_message(3, MSG_ADD_DATAREF, huge.data(), refs_);
    // Ends the name after 4097 bytes, the one defined above; the first message ran to 200 MB
    // without a terminator.
    huge[4097] = '\0';
    custom_message(3, MSG_ADD_DATAREF, huge.data(), refs_);
    EXPECT_EQ(refs_.get_refs().size(), before);
    EXPECT_EQ(count_lines("Tarnwick:WARN - Refused a dataref name from a message: "), 2);
}

TEST_F(Messages, RegistrationAddsANameOnce) {
    const std::size_t before = refs_.get_refs().size();
    // An array rather than a literal, because the message parameter is a pointer to non-const
    // data.
    char name[] = "other/late";
    custom_message(3, MSG_ADD_DATAREF, name, refs_);
    EXPECT_TRUE(host_.log_contains("Tarnwick:DEBUG - Got message about DR: other/late"));
    // Must hold before the last record is looked at, or the next line would check an older one.
    ASSERT_EQ(refs_.get_refs().size(), before + 1);
    EXPECT_EQ(refs_.get_refs().back()->get_name(), "other/late");

    // Known already, through either message number: only the debug line.
    custom_message(3, MSG_ADD_DATAREF_DRE, name, refs_);
    // The name came in through both message numbers now, and neither may add a second record.
    custom_message(3, MSG_ADD_DATAREF, name, refs_);
    EXPECT_EQ(refs_.get_refs().size(), before + 1);
}

TEST_F(Messages, BadRegistrationsAreLoggedAndIgnored) {
    const std::size_t before = refs_.get_refs().size();
    // 0xC3 opens a two-byte UTF-8 sequence, but the bracket after it is no continuation byte, so
    // the name is not valid text.
    char bad[] = "other/\xc3(late";
    custom_message(3, MSG_ADD_DATAREF, bad, refs_);
    custom_message(3, MSG_ADD_DATAREF_DRE, nullptr, refs_);
    EXPECT_EQ(refs_.get_refs().size(), before);
    int errors = 0;
    for (const std::string& line : host_.log_lines())
        errors += line.starts_with("Tarnwick:DEBUG - Error interpreting dataref from message: ");
    // One line each for the invalid text and the null pointer, which share the same wording.
    EXPECT_EQ(errors, 2);
}

TEST_F(Messages, OtherNumbersAreOnlyLogged) {
    // This pointer leads to no object, so the handler may print it but must not read through it.
    custom_message(-4, 12345, reinterpret_cast<void*>(0xbeef), refs_);
    custom_message(5, -1, nullptr, refs_);
    EXPECT_TRUE(host_.log_contains(
        "Tarnwick:DEBUG - Received unexpected message. From: -4 message 12345 param 0xbeef"));
    EXPECT_TRUE(host_.log_contains(
        "Tarnwick:DEBUG - Received unexpected message. From: 5 message -1 param 0x0"));
}

TEST_F(Messages, DebugDatarefIsPublishedWritableAndWithdrawn) {
    {
        auto datarefs = TWKDatarefs::create();
        ASSERT_TRUE(datarefs) << datarefs.error_text();
        XPLMDataRef ref = XPLMFindDataRef(DEBUG_DATAREF_NAME);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(XPLMGetDataRefTypes(ref), xplmType_Int);
        EXPECT_TRUE(XPLMCanWriteDataRef(ref));
        EXPECT_EQ(XPLMGetDatai(ref), 0);
        // Written through the SDK and read back both there and from the plug-in's own object, so
        // the two views share one value.
        XPLMSetDatai(ref, -17);
        EXPECT_EQ(XPLMGetDatai(ref), -17);
        EXPECT_EQ(datarefs->debug.get(), -17);

        // A second copy of the plug-in cannot publish it again.
        auto second = TWKDatarefs::create();
        // The first publication is still alive here, so the name is taken.
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error_text(), "DataRef already exists");

        // Moving keeps one publication alive.
        TWKDatarefs moved = std::move(datarefs.value());
        // Found by name again after the move, and with the value set before it: the moved-from
        // object must neither withdraw the dataref nor reset it.
        EXPECT_EQ(XPLMGetDatai(XPLMFindDataRef(DEBUG_DATAREF_NAME)), -17);
    }
    // Both the moved-to and the moved-from object are gone after the block, and with them the
    // publication, so the name can be used again below.
    EXPECT_EQ(XPLMFindDataRef(DEBUG_DATAREF_NAME), nullptr);
    auto again = TWKDatarefs::create();
    EXPECT_TRUE(again) << again.error_text();
}

TEST_F(Messages, DatarefNamesWithNulAreRefused) {
    // The length is given because a view made from the bare literal would stop at the NUL. It
    // counts 8 bytes before it, the NUL itself and the "y", 10 in all.
    auto published = PublishedInt::publish(std::string_view("hollin/x\0y", 10));
    ASSERT_FALSE(published);
    EXPECT_EQ(published.error_text(), "Null byte in dataref name");
}

} // namespace
} // namespace twk
