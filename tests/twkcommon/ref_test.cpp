// Reference records against the stand-in host: resolution, change detection, writing, texts.
#include "twkcommon/src/search/ref.h"

#include "tests/support/temp_dir.h"
#include "tests/twkcommon/host_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace std::chrono_literals;
using twk::DatarefTypeFlags;
using twk::DatarefValue;
using twk::RefRecord;
using twk::RefSource;
using twk::RefValue;

// Six per byte, so that the cut texts expected below can be worked out by hand.
class SixPixelFont : public kolv::TextMeasure {
public:
    float measure_string(std::string_view text) const override {
        return 6.0f * static_cast<float>(text.size());
    }
};

class RefRecordTest : public twk_test::HostFixture {
protected:
    // Handed to every update_value of a test, also when records of different types take turns.
    twk::UpdateStructures buffers;

    // For records that hold a dataref value only, since the result of as_dataref is dereferenced
    // directly. The same goes for value below.
    static DatarefValue::Kind kind(const RefRecord& r) {
        return r.get_value().as_dataref()->value.kind();
    }
    static const DatarefValue& value(const RefRecord& r) {
        return r.get_value().as_dataref()->value;
    }
    // Gives null when the name can't be resolved, so a test has to publish the dataref before it
    // calls this. Deprecated names are the exception.
    static std::shared_ptr<RefRecord> make(const std::string& name,
                                           RefSource source = RefSource::Xplane) {
        return RefRecord::make_dataref(name, source);
    }
};

TEST_F(RefRecordTest, TypeBitsPickTheFirstReadableType) {
    struct Case {
        XPLMDataTypeID types;
        DatarefValue::Kind kind;
    };
    // Where a dataref offers several types, double goes before float, float before int, and either
    // number array before bytes. The bit 0x40 lies outside the six known types and must not
    // disturb the choice.
    const Case cases[] = {
        {xplmType_Int | xplmType_Float, DatarefValue::Kind::Float},
        {xplmType_Float | xplmType_Double, DatarefValue::Kind::Double},
        {xplmType_FloatArray | xplmType_Data, DatarefValue::Kind::FloatArray},
        {xplmType_Int, DatarefValue::Kind::Int},
        {xplmType_IntArray | xplmType_Data, DatarefValue::Kind::IntArray},
        {xplmType_Data, DatarefValue::Kind::Data},
        {xplmType_Int | 0x40, DatarefValue::Kind::Int},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a name of its own, because the definitions stay in the host for the whole
        // test.
        const std::string name = "test/types/" + std::to_string(n++);
        datarefs().define_accessor(name, c.types, false, {});
        const auto record = make(name);
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(kind(*record), c.kind) << name;
        // 0x3F covers the six type bits 1 to 32. Int with 0x40 is 0x41 in the host and is kept as
        // 0x01.
        EXPECT_EQ(record->get_value().as_dataref()->dr_type.bits,
                  static_cast<std::uint32_t>(c.types) & 0x3F);
    }
}

TEST_F(RefRecordTest, UnresolvableNamesGiveNoRecord) {
    define_float("test/known");
    datarefs().define_accessor("test/untyped", xplmType_Unknown, false, {});
    // Once the unknown bit is masked off no type is left, so this counts as untyped just like the
    // one above.
    datarefs().define_accessor("test/only_high_bits", 0x40, false, {});
    EXPECT_FALSE(make("test/unknown"));
    EXPECT_FALSE(make("test/untyped"));
    EXPECT_FALSE(make("test/only_high_bits"));
    // The length 12 takes in the NUL and the x behind it. A C string would end at the NUL and
    // resolve as "test/known", which exists, so the name has to be refused before the lookup.
    EXPECT_FALSE(make(std::string("test/known\0x", 12)));
    // The byte 0xFF makes the name invalid UTF-8.
    EXPECT_FALSE(make("test/\xFF"));
    EXPECT_FALSE(RefRecord::make_command("test/unknown", RefSource::Xplane));
    EXPECT_TRUE(make("test/known"));
    // Names are case sensitive in the simulator.
    EXPECT_FALSE(make("test/KNOWN"));
}

TEST_F(RefRecordTest, DeprecatedNamesNeedNoLookup) {
    define_float("test/deprecated_but_known", 5.0f);
    // One name exists in the host with the value 5 and the other does not exist at all. Both must
    // give the same answers, which shows that the source alone decides and that no value is read.
    for (const char* name : {"test/deprecated_but_known", "test/deprecated_unknown"}) {
        const auto record = make(name, RefSource::DeprecatedFile);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->get_value().kind(), RefValue::Kind::DatarefDeprecated);
        EXPECT_EQ(record->get_display_string(), "deprecated");
        EXPECT_EQ(record->get_array_element_edit_string(std::nullopt), "deprecated");
        EXPECT_EQ(record->get_array_length(), 0u);
        // Both times are set although such a record has no value that could change.
        EXPECT_TRUE(record->get_last_updated());
        EXPECT_TRUE(record->get_last_updated_big());
        EXPECT_FALSE(record->writable());
        // The text check accepts anything here, but set_value still refuses, so a passed check
        // does not promise a write.
        EXPECT_TRUE(record->check_parseable_element("anything"));
        EXPECT_FALSE(record->set_value("1", std::nullopt));
        EXPECT_FALSE(record->update_value(twk::Clock::now(), buffers));
    }
}

TEST_F(RefRecordTest, IgnoredDatarefsAreNeverRead) {
    // Counts the calls of the reader, so that the last line can show that neither creating the
    // record, nor asking for its texts, nor updating it read the dataref.
    int reads = 0;
    xphost::Accessors accessors;
    accessors.read_float = [&] { return static_cast<float>(++reads); };
    datarefs().define_accessor("test/ignored", xplmType_Float, true, accessors);
    const auto record = make("test/ignored", RefSource::IgnoreFile);
    ASSERT_TRUE(record);
    EXPECT_EQ(kind(*record), DatarefValue::Kind::Ignored);
    EXPECT_TRUE(record->is_ignored());
    EXPECT_EQ(record->get_display_string(), "ignored");
    EXPECT_EQ(record->get_array_element_edit_string(std::nullopt), "ignored");
    EXPECT_EQ(record->get_array_length(), 0u);
    // This reports the flag the dataref was published with; writing through the record is refused
    // all the same.
    EXPECT_TRUE(record->writable());
    EXPECT_FALSE(record->set_value("1", std::nullopt));
    EXPECT_TRUE(record->check_parseable_element("x"));
    EXPECT_FALSE(record->update_value(twk::Clock::now(), buffers));
    EXPECT_EQ(reads, 0);
}

// One change of a scalar: whether it is seen, and whether it is big.
struct ScalarChange {
    // Doubles, so that one struct can serve float, double and int datarefs; the tests cast them to
    // the type at hand.
    double before;
    double after;
    bool changed;
    bool big;
};

TEST_F(RefRecordTest, FloatChanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A change is big when it is large relative to the old value: from 100 a step of 1 is not, a
    // step of 2 is. Any step away from zero is big, even 0.0001. NaN differs from everything,
    // itself included, so it counts as changed at every read but not as big. 0 and -0 compare
    // equal and are no change.
    const ScalarChange cases[] = {
        {100, 101, true, false}, {100, 102, true, true},  {0, 0.0001, true, true},
        {-100, -50, true, true}, {5, 5, false, false},    {0, -0.0, false, false},
        {1, nan, true, false},   {nan, nan, true, false}, {nan, 1, true, false},
    };
    const XPLMDataRef ref = define_float("test/float");
    for (const auto& c : cases) {
        datarefs().put_float(ref, static_cast<float>(c.before));
        // The record takes its first value and both its times when it is made, so the old value
        // has to be in the host before this line and the new one after it.
        const auto record = make("test/float");
        const auto created = *record->get_last_updated();
        // The time is passed in, so the test needs no waiting and can compare the stored times
        // exactly.
        const auto later = created + 5s;
        datarefs().put_float(ref, static_cast<float>(c.after));
        EXPECT_EQ(record->update_value(later, buffers), c.changed) << c.before << " " << c.after;
        // A read that finds no change must leave the old time in place.
        EXPECT_EQ(*record->get_last_updated(), c.changed ? later : created);
        EXPECT_EQ(*record->get_last_updated_big(), c.big ? later : created)
            << c.before << " " << c.after;
    }
}

TEST_F(RefRecordTest, DoubleAndIntChanges) {
    const XPLMDataRef d = datarefs().define("test/double", xphost::DataType::Double, true);
    const XPLMDataRef i = define_int("test/int");
    const ScalarChange cases[] = {
        {100, 101, true, false}, {100, 102, true, true}, {0, 1, true, true},
        {-100, -50, true, true}, {7, 7, false, false},
    };
    for (const auto& c : cases) {
        datarefs().put_double(d, c.before);
        datarefs().put_int(i, static_cast<int>(c.before));
        const auto dr = make("test/double");
        const auto ir = make("test/int");
        // Only the double's creation time is kept. The int record may be a moment younger, so its
        // times are compared with the time passed to update_value and not with its own creation.
        const auto created = *dr->get_last_updated();
        datarefs().put_double(d, c.after);
        datarefs().put_int(i, static_cast<int>(c.after));
        EXPECT_EQ(dr->update_value(created + 1s, buffers), c.changed);
        EXPECT_EQ(ir->update_value(created + 1s, buffers), c.changed);
        EXPECT_EQ(*dr->get_last_updated_big() == created + 1s, c.big) << c.before << " " << c.after;
        EXPECT_EQ(*ir->get_last_updated_big() == created + 1s, c.big) << c.before << " " << c.after;
    }
    // The difference is taken in 32-bit two's complement: from the largest to the smallest
    // value is a step of one.
    datarefs().put_int(i, std::numeric_limits<int>::max());
    // This record starts at 2147483647. The next value is -2147483648, and their wrapped
    // difference of 1 is tiny beside the old value: a change, but not a big one.
    const auto ir = make("test/int");
    const auto created = *ir->get_last_updated();
    datarefs().put_int(i, std::numeric_limits<int>::min());
    EXPECT_TRUE(ir->update_value(created + 1s, buffers));
    EXPECT_EQ(*ir->get_last_updated_big(), created);
    EXPECT_EQ(ir->get_display_string(), "-2147483648");
}

TEST_F(RefRecordTest, ArrayChanges) {
    const XPLMDataRef ref = datarefs().define("test/floats", xphost::DataType::FloatArray, true, 2);
    struct Case {
        std::vector<float> before;
        std::vector<float> after;
        bool changed;
        bool big;
    };
    // A different length is a change but not a big one, even when the array becomes empty. With
    // equal lengths the elements are compared by the scalar rule: 2 to 5 is big, and so is 0 to
    // 0.5.
    const Case cases[] = {
        {{1, 2}, {1, 2, 3}, true, false}, {{1, 2}, {1, 5}, true, true},
        {{1, 2}, {1, 2}, false, false},   {{1, 2, 3}, {1, 2}, true, false},
        {{1, 2}, {}, true, false},        {{0, 2}, {0.5, 2}, true, true},
    };
    for (const auto& c : cases) {
        // The size left by the case before has to be replaced before the values go in and before
        // the record reads them.
        datarefs().resize(ref, static_cast<int>(c.before.size()));
        datarefs().put_floats(ref, c.before);
        const auto record = make("test/floats");
        const auto created = *record->get_last_updated();
        datarefs().resize(ref, static_cast<int>(c.after.size()));
        datarefs().put_floats(ref, c.after);
        EXPECT_EQ(record->update_value(created + 1s, buffers), c.changed);
        EXPECT_EQ(*record->get_last_updated_big() == created + 1s, c.big);
        // The stored copy follows the new length too, so no element of a longer old value stays
        // behind.
        EXPECT_EQ(std::get<std::vector<float>>(value(*record).v), c.after);
    }
}

TEST_F(RefRecordTest, IntArrayAndDataChanges) {
    const XPLMDataRef ints = datarefs().define("test/ints", xphost::DataType::IntArray, true, 2);
    const XPLMDataRef bytes = datarefs().define("test/bytes", xphost::DataType::Bytes, true, 2);
    // Both arrays make the same step, 100 to 101 in the first element, so the different answers
    // about big come from the type alone.
    datarefs().put_ints(ints, std::vector<int>{100, 200});
    datarefs().put_bytes(bytes, std::vector<std::uint8_t>{100, 200});
    const auto ir = make("test/ints");
    const auto br = make("test/bytes");
    const auto created = *ir->get_last_updated();
    datarefs().put_ints(ints, std::vector<int>{101, 200});
    datarefs().put_bytes(bytes, std::vector<std::uint8_t>{101, 200});
    EXPECT_TRUE(ir->update_value(created + 1s, buffers));
    EXPECT_TRUE(br->update_value(created + 1s, buffers));
    EXPECT_EQ(*ir->get_last_updated_big(), created);
    // Every change of byte data is big.
    EXPECT_EQ(*br->get_last_updated_big(), created + 1s);
    // The second read has stored the new bytes, so a third one finds nothing changed.
    EXPECT_FALSE(br->update_value(created + 2s, buffers));
    EXPECT_EQ(ir->get_display_string(), "[101,200]");
    // 101 is the letter e. 200 is 0xC8, the start of a two-byte UTF-8 sequence with nothing behind
    // it, which shows as one replacement character.
    EXPECT_EQ(br->get_display_string(), "e\xEF\xBF\xBD");
}

TEST_F(RefRecordTest, MisbehavingArrayAccessorsStayInBounds) {
    // Reports a length it does not honour, then a shorter one.
    int length = 5;
    xphost::Accessors liar;
    // A call with a null buffer asks for the length, any other call copies elements. This accessor
    // says 5 but copies two at most, so only the number it really copied can be used. The length
    // is captured by reference and can be changed later on.
    liar.read_floats = [&](float* out, int, int max) {
        if (out == nullptr)
            return length;
        const int n = std::min(max, 2);
        for (int k = 0; k < n; ++k)
            out[k] = 7.0f;
        return n;
    };
    datarefs().define_accessor("test/liar", xplmType_FloatArray, false, liar);
    xphost::Accessors negative;
    // The same negative number answers the length question and the copy; both must count as
    // nothing.
    negative.read_ints = [](int*, int, int) { return -3; };
    datarefs().define_accessor("test/negative", xplmType_IntArray, false, negative);
    xphost::Accessors overcount;
    // The length question asks for 0 elements and so gets 100 as its answer. The copy of 100 bytes
    // then claims 200.
    overcount.read_bytes = [](void* out, int, int max) {
        if (out != nullptr)
            std::memset(out, 'x', static_cast<std::size_t>(max));
        return max + 100;
    };
    datarefs().define_accessor("test/overcount", xplmType_Data, false, overcount);

    const auto liar_record = make("test/liar");
    ASSERT_TRUE(liar_record);
    EXPECT_EQ(liar_record->get_display_string(), "[7,7]");
    length = 1;
    // The length is now 1, so the text must lose the second 7 rather than keep it from the read
    // before.
    EXPECT_TRUE(liar_record->update_value(twk::Clock::now(), buffers));
    EXPECT_EQ(liar_record->get_display_string(), "[7]");

    const auto negative_record = make("test/negative");
    ASSERT_TRUE(negative_record);
    EXPECT_EQ(negative_record->get_display_string(), "[]");
    // Empty before and empty now, so a negative answer is no change.
    EXPECT_FALSE(negative_record->update_value(twk::Clock::now(), buffers));
    EXPECT_EQ(negative_record->get_array_length(), 0u);

    // Claims to copy more than it was asked for: only what fits is taken.
    const auto overcount_record = make("test/overcount");
    ASSERT_TRUE(overcount_record);
    EXPECT_EQ(overcount_record->get_display_string(), std::string(100, 'x'));
}

// Whatever length an accessor claims, a read asks for no more than the prefix unless a window
// watches the whole value, and a watch ends with its last token.
TEST_F(RefRecordTest, LongArraysAreReadInFullOnlyWhileWatched) {
    struct Case {
        const char* name;
        int claimed;
    };
    // Both cases hand out 10,000 elements, but the first claims 2147483647. Room for that many
    // floats would take about 8 GB, so the claim must not set the size of a read.
    const Case cases[] = {
        {"test/huge", std::numeric_limits<int>::max()},
        {"test/long", 10'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int largest_ask = 0;
        xphost::Accessors a;
        a.read_floats = [&](float* out, int, int max) {
            if (out == nullptr)
                return c.claimed;
            // Only real copies count here; the length question has already returned above.
            largest_ask = std::max(largest_ask, max);
            const int n = std::min(max, 10'000);
            std::fill(out, out + n, 1.0f);
            return n;
        };
        datarefs().define_accessor(c.name, xplmType_FloatArray, false, a);
        const auto record = make(c.name);
        ASSERT_TRUE(record);
        // Making a record includes the first read, and it asks for exactly the prefix although
        // both claims are larger.
        EXPECT_EQ(largest_ask, static_cast<int>(twk::ARRAY_PREFIX_ELEMENTS));
        EXPECT_EQ(record->get_array_length(), twk::ARRAY_PREFIX_ELEMENTS);

        // Two watchers of one record. Letting go of one must not end the full reads, because the
        // other still holds its token to the end of this turn.
        const auto first = twk::RefRecord::watch_full_value(record);
        auto second = twk::RefRecord::watch_full_value(record);
        // The value grows from the prefix to 10,000 elements, which is a change of length and so
        // reported as one although the elements are all 1.
        EXPECT_TRUE(record->update_value(twk::Clock::now(), buffers));
        EXPECT_EQ(record->get_array_length(), 10'000u);
        EXPECT_GE(largest_ask, 10'000);
        second.reset();
        EXPECT_TRUE(record->full_value_watched());
        // Cleared so that the check below shows what this one read asks for and not the largest
        // ask so far.
        largest_ask = 0;
        record->update_value(twk::Clock::now(), buffers);
        EXPECT_GE(largest_ask, 10'000);
    }
    // A token may outlive its record.
    std::shared_ptr<void> token;
    {
        xphost::Accessors a;
        datarefs().define_accessor("test/short_lived", xplmType_FloatArray, false, a);
        // The record is held only by this statement, while the token lives on outside the block.
        token = twk::RefRecord::watch_full_value(make("test/short_lived"));
    }
    // Letting go of the token now must not touch the record, which is already gone.
    token.reset();
}

// The whole value's text reads what the record does not hold, and says where a length beyond
// what is ever read was cut; the record keeps holding only its start.
TEST_F(RefRecordTest, WholeValueTextReadsPastThePrefixAndSaysWhereItIsCut) {
    // The claimed number is the length the accessor reports, the copied number is what it really
    // hands out, and the held number is what the record keeps after the read.
    struct Case {
        const char* name;
        int claimed;
        int copied;
        std::size_t held;
        std::string tail;
    };
    const Case cases[] = {
        {"test/whole_short", 3, 3, 3, ",2]"},
        {"test/whole_long", 5'000, 5'000, twk::ARRAY_PREFIX_ELEMENTS, ",4999]"},
        {"test/whole_huge", std::numeric_limits<int>::max(), 10'000, twk::ARRAY_PREFIX_ELEMENTS,
         ",9999] (cut: the first 10000 of 2147483647 elements)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xphost::Accessors a;
        // The case is copied into the accessor, because the accessor stays defined in the host
        // after this turn of the loop.
        a.read_floats = [c](float* out, int offset, int max) {
            if (out == nullptr)
                return c.claimed;
            // Past the last element the difference is negative and is raised to 0. With 10,000
            // elements, a call for 4,096 from 9,000 on gets the remaining 1,000.
            const int n = std::max(0, std::min(max, c.copied - offset));
            for (int k = 0; k < n; ++k)
                out[k] = static_cast<float>(offset + k);
            return n;
        };
        datarefs().define_accessor(c.name, xplmType_FloatArray, false, a);
        const auto record = make(c.name);
        ASSERT_TRUE(record);
        // This is the length the dataref claims. What the record holds is a separate number,
        // checked at the end of the loop.
        EXPECT_EQ(record->reported_array_length(), static_cast<std::size_t>(c.claimed));
        const std::string whole = record->get_export_string();
        EXPECT_TRUE(whole.starts_with("[0,1,2")) << whole.substr(0, 40);
        EXPECT_TRUE(whole.ends_with(c.tail))
            << whole.substr(whole.size() - std::min<std::size_t>(whole.size(), 80));
        // n elements have n - 1 commas between them, and the note about the cut has none. For the
        // huge claim that makes 9,999.
        EXPECT_EQ(std::count(whole.begin(), whole.end(), ','), c.copied - 1);
        // Checked after the export, to show that the long read for the text did not replace the
        // prefix in the record.
        EXPECT_EQ(record->get_array_length(), c.held);
    }
}

// A dataref its publisher withdraws is no longer available, nor writable; published again under
// its name it is both again, through the same handle.
TEST_F(RefRecordTest, WithdrawnDatarefIsUnavailableUntilPublishedAgain) {
    xphost::Accessors a;
    a.read_float = [] { return 2.5f; };
    a.write_float = [](float) {};
    const XPLMDataRef handle =
        datarefs().define_accessor("test/withdrawn", xplmType_Float, true, a);
    const auto record = make("test/withdrawn");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->available());
    EXPECT_TRUE(record->writable());
    datarefs().unregister(handle);
    // There is no update_value in between: the record asks for its state when it is queried and
    // does not rely on what it saw when it was made.
    EXPECT_FALSE(record->available());
    EXPECT_FALSE(record->writable());
    // The host gives the same handle for the same name, which is why the old record works again
    // without a new lookup.
    EXPECT_EQ(datarefs().define_accessor("test/withdrawn", xplmType_Float, true, a), handle);
    EXPECT_TRUE(record->available());
    EXPECT_TRUE(record->writable());
    // Records of other kinds are always there.
    EXPECT_TRUE(RefRecord::make_dataref("test/old", RefSource::DeprecatedFile)->available());
}

TEST_F(RefRecordTest, ScalarWrites) {
    const XPLMDataRef f = define_float("test/f");
    const XPLMDataRef d = datarefs().define("test/d", xphost::DataType::Double, true);
    const XPLMDataRef i = define_int("test/i");
    const auto fr = make("test/f");
    const auto dr = make("test/d");
    const auto ir = make("test/i");
    struct Case {
        const char* text;
        bool as_float;
        bool as_int;
    };
    // The whole text has to be a number: blanks, thousands separators, hex digits and an exponent
    // without digits all fail. Ints take a sign and digits only, within 32 bits, so 2147483648 is
    // good for a float and not for an int.
    const Case cases[] = {
        {"12", true, true},         {"-2.5", true, false},       {".5", true, false},
        {"3.", true, false},        {"1e-3", true, false},       {"+7", true, true},
        {"-0", true, true},         {"inf", true, false},        {"-Infinity", true, false},
        {"NaN", true, false},       {"1E5", true, false},        {" 12", false, false},
        {"12 ", false, false},      {"1,000", false, false},     {"0x10", false, false},
        {"", false, false},         {".", false, false},         {"e5", false, false},
        {"1e", false, false},       {"+-1", false, false},       {"--1", false, false},
        {"2147483647", true, true}, {"2147483648", true, false}, {"-2147483648", true, true},
        {"infinit", false, false},  {"nan(1)", false, false},    {"1e+", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fr->check_parseable_element(c.text), c.as_float) << c.text;
        EXPECT_EQ(dr->check_parseable_element(c.text), c.as_float) << c.text;
        EXPECT_EQ(ir->check_parseable_element(c.text), c.as_int) << c.text;
        // The check and the write have to agree on every text, or an edit field would accept what
        // is then refused.
        EXPECT_EQ(fr->set_value(c.text, std::nullopt), c.as_float) << c.text;
        EXPECT_EQ(ir->set_value(c.text, std::nullopt), c.as_int) << c.text;
    }
    // The loop has left its own values in the datarefs, so the exact results are checked with
    // fresh writes from here on.
    EXPECT_TRUE(ir->set_value("12", std::nullopt));
    EXPECT_EQ(datarefs().get_datai(i), 12);
    EXPECT_TRUE(fr->set_value("0.1", std::nullopt));
    EXPECT_EQ(datarefs().get_dataf(f), 0.1f);
    EXPECT_TRUE(dr->set_value("0.1", std::nullopt));
    // The text has to be parsed as a double. By way of a float the result would be
    // 0.10000000149011612.
    EXPECT_EQ(datarefs().get_datad(d), 0.1);
    // Out of range for the type: the nearest value the type has.
    EXPECT_TRUE(fr->set_value("1e50", std::nullopt));
    // The largest float is about 3.4e38, so the nearest value for 1e50 is infinity, and the write
    // still succeeds.
    EXPECT_EQ(datarefs().get_dataf(f), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(fr->set_value("-1e-50", std::nullopt));
    EXPECT_EQ(datarefs().get_dataf(f), 0.0f);
    // -0 and 0 compare equal, so the line above can't tell whether the sign was kept.
    EXPECT_TRUE(std::signbit(datarefs().get_dataf(f)));
    EXPECT_TRUE(dr->set_value("1e400", std::nullopt));
    EXPECT_EQ(datarefs().get_datad(d), std::numeric_limits<double>::infinity());
    // Writing changes neither the stored value nor the times; the next read does.
    EXPECT_EQ(ir->get_display_string(), "0");
    // Scalars take no index.
    EXPECT_FALSE(ir->set_value("5", 0));
    // Even index 0 is refused: for a scalar, a given index is an error and not another way to name
    // the only element.
    EXPECT_FALSE(fr->set_value("5", 0));
    EXPECT_FALSE(dr->set_value("5", 0));
}

TEST_F(RefRecordTest, ArrayWrites) {
    const XPLMDataRef floats =
        datarefs().define("test/floats", xphost::DataType::FloatArray, true, 3);
    const XPLMDataRef ints = datarefs().define("test/ints", xphost::DataType::IntArray, true, 3);
    const XPLMDataRef bytes = datarefs().define("test/bytes", xphost::DataType::Bytes, true, 6);
    const auto fr = make("test/floats");
    const auto ir = make("test/ints");
    const auto br = make("test/bytes");

    // An array of numbers needs an index; without one the write is refused and not applied to the
    // first element.
    EXPECT_FALSE(fr->set_value("1", std::nullopt));
    EXPECT_TRUE(fr->set_value("2.5", 1));
    EXPECT_FALSE(fr->set_value("x", 1));
    float fv[3] = {};
    // Read from the host directly, because the record keeps its old value until its next update.
    datarefs().get_datavf(floats, fv, 0, 3);
    EXPECT_EQ(fv[1], 2.5f);

    // Int arrays also print what they do. The accepted write gives the first line and the text 7.5
    // gives the second; the call without an index prints nothing.
    EXPECT_EQ(twk_test::captured_stdout([&] {
                  EXPECT_FALSE(ir->set_value("7", std::nullopt));
                  EXPECT_TRUE(ir->set_value("7", 2));
                  EXPECT_FALSE(ir->set_value("7.5", 2));
              }),
              "Setting int array. Value: 7 to index 2\nSetting int array (fail / err).\n");
    int iv[3] = {};
    datarefs().get_datavi(ints, iv, 0, 3);
    EXPECT_EQ(iv[2], 7);

    // Byte data is written as a run of text. No index means from the start, and an index is the
    // offset of the first byte: "yo" at 3 fills the bytes 3 and 4.
    EXPECT_TRUE(br->set_value("Hi", std::nullopt));
    EXPECT_TRUE(br->set_value("yo", 3));
    char bv[6] = {};
    datarefs().get_datab(bytes, bv, 0, 6);
    EXPECT_EQ(std::string(bv, 6), std::string("Hi\0yo\0", 6));
    // Any text can be stored as bytes, while the elements of number arrays follow the rules of
    // their scalar type.
    EXPECT_TRUE(br->check_parseable_element("anything at all"));
    EXPECT_TRUE(fr->check_parseable_element("1.5"));
    EXPECT_FALSE(ir->check_parseable_element("1.5"));
}

TEST_F(RefRecordTest, DisplayAndEditTexts) {
    const XPLMDataRef floats =
        datarefs().define("test/floats", xphost::DataType::FloatArray, true, 3);
    datarefs().put_floats(floats, std::vector<float>{1.5f, 2.0f, 3.25f});
    const XPLMDataRef ints = datarefs().define("test/ints", xphost::DataType::IntArray, true, 2);
    datarefs().put_ints(ints, std::vector<int>{-1, 20});
    const XPLMDataRef bytes = datarefs().define("test/bytes", xphost::DataType::Bytes, false, 3);
    datarefs().put_bytes(bytes, std::vector<std::uint8_t>{'A', 0, 0xFF});
    define_float("test/f", 0.1f);
    datarefs().put_double(datarefs().define("test/d", xphost::DataType::Double, true), 0.1);
    define_int("test/i", -250);

    const auto fa = make("test/floats");
    const auto ia = make("test/ints");
    const auto data = make("test/bytes");
    const auto f = make("test/f");
    const auto d = make("test/d");
    const auto i = make("test/i");
    const SixPixelFont font;

    EXPECT_EQ(fa->get_display_string(), "[1.5,2,3.25]");
    // The full text has 12 characters, 72 wide, and misses 70; with two elements it is 54 wide.
    EXPECT_EQ(fa->get_display_string(70.0f, &font), "[1.5,2..]");
    // Even one element, "[-1..]", would be 36 wide and miss 30, so the cut mark stands alone.
    EXPECT_EQ(ia->get_display_string(30.0f, &font), "[..]");
    // Five bytes: the letter, the NUL, and the three bytes of the replacement character for 0xFF.
    // The NUL stays in the display text.
    EXPECT_EQ(data->get_display_string(), std::string("A\0\xEF\xBF\xBD", 5));
    EXPECT_EQ(f->get_display_string(), "0.1");
    EXPECT_EQ(d->get_display_string(), "0.1");
    EXPECT_EQ(i->get_display_string(), "-250");

    // Without an index the edit text is that of the first element.
    EXPECT_EQ(fa->get_array_element_edit_string(std::nullopt), "1.5");
    EXPECT_EQ(fa->get_array_element_edit_string(2), "3.25");
    // One past the end gives an empty text, not an error.
    EXPECT_EQ(fa->get_array_element_edit_string(3), "");
    EXPECT_EQ(ia->get_array_element_edit_string(1), "20");
    // Byte data is edited as a whole, so the index makes no difference here.
    EXPECT_EQ(data->get_array_element_edit_string(2), std::string("A\0\xEF\xBF\xBD", 5));
    EXPECT_EQ(f->get_array_element_edit_string(std::nullopt), "0.1");
    EXPECT_EQ(i->get_array_element_edit_string(std::nullopt), "-250");

    EXPECT_EQ(fa->get_array_length(), 3u);
    // Counts the bytes of the value, not those of its text, which has five.
    EXPECT_EQ(data->get_array_length(), 3u);
    // A scalar counts as one element although is_array is false for it, so the length alone does
    // not tell the two apart.
    EXPECT_EQ(f->get_array_length(), 1u);
    EXPECT_TRUE(fa->is_array());
    EXPECT_TRUE(data->is_array());
    EXPECT_TRUE(data->is_data());
    EXPECT_FALSE(fa->is_data());
    EXPECT_FALSE(f->is_array());
    EXPECT_TRUE(fa->writable());
    EXPECT_FALSE(data->writable());
}

TEST_F(RefRecordTest, CommandHandlerFollowsTheHold) {
    const XPLMCommandRef ref = define_command("test/cmd");
    const auto record = RefRecord::make_command("test/cmd", RefSource::Xplane);
    ASSERT_TRUE(record);
    // A command has no value to read when its record is made, so both times stay empty until it
    // first runs. The update fraction below is 0 for as long.
    EXPECT_FALSE(record->get_last_updated());
    EXPECT_FALSE(record->get_last_updated_big());
    EXPECT_EQ(record->get_display_string(), "inactive");
    EXPECT_EQ(record->get_array_length(), 1u);
    EXPECT_FALSE(record->writable());
    EXPECT_FALSE(record->check_parseable_element("1"));
    EXPECT_FALSE(record->set_value("1", std::nullopt));
    EXPECT_EQ(record->get_update_fraction(), 0.0f);

    // The getter returns a callable, hence the second pair of parentheses. Calling it starts the
    // command in the simulator, and the record's own handler then sees the phase and marks it
    // active.
    record->get_value().get_command_begin_action()();
    EXPECT_EQ(record->get_display_string(), "active");
    ASSERT_TRUE(record->get_last_updated());
    const auto began = *record->get_last_updated();
    // The start of a command counts as a big change, so both times are the same.
    EXPECT_EQ(*record->get_last_updated_big(), began);
    // The command still reaches the simulator.
    EXPECT_EQ(commands().sim_phase_count(ref, xplm_CommandBegin), 1);

    // While a command is held, each frame brings a continue phase, and the handler moves the time
    // of the last update forward with it.
    host.run_frame();
    EXPECT_GT(*record->get_last_updated(), began);
    EXPECT_EQ(commands().sim_phase_count(ref, xplm_CommandContinue), 1);

    // The hold begun above has to be ended before the single run below, which counts on an
    // inactive command.
    record->get_value().get_command_end_action()();
    EXPECT_EQ(record->get_display_string(), "inactive");
    EXPECT_EQ(commands().sim_phase_count(ref, xplm_CommandEnd), 1);

    record->get_value().get_command_once_action()();
    // A single run is a begin and an end together: the count of begins rises from 1 to 2, and the
    // record is inactive again right after.
    EXPECT_EQ(commands().sim_phase_count(ref, xplm_CommandBegin), 2);
    EXPECT_EQ(record->get_display_string(), "inactive");
}

TEST_F(RefRecordTest, DestroyedCommandRecordUnregistersItsHandler) {
    const XPLMCommandRef ref = define_command("test/cmd");
    auto record = RefRecord::make_command("test/cmd", RefSource::Xplane);
    ASSERT_TRUE(record);
    // This is the only owner, so the record is destroyed here, and its handler has to be
    // unregistered with it.
    record.reset();
    // Would run the freed handler block if the handler were still registered.
    XPLMCommandOnce(ref);
    // The command still runs to its end in the simulator without the record.
    EXPECT_EQ(commands().sim_phase_count(ref, xplm_CommandEnd), 1);
}

TEST_F(RefRecordTest, CommandActionsOfOtherValuesDoNothing) {
    define_float("test/f");
    const auto record = make("test/f");
    // Asking a dataref for command actions is allowed: each getter returns something that can be
    // called, and the value stays 0.
    record->get_value().get_command_begin_action()();
    record->get_value().get_command_end_action()();
    record->get_value().get_command_once_action()();
    EXPECT_EQ(record->get_display_string(), "0");
}

TEST_F(RefRecordTest, OrderAndEqualityByName) {
    // The names must exist in the host with their exact case, or make would return null and the
    // comparisons below would dereference it.
    for (const char* name :
         {"sim/Foo/bar", "sim/foo/BAR", "sim/foo/bar", "sim/foo", "sim/Q", "sim/q"})
        define_float(name);
    const auto a = make("sim/Foo/bar");
    const auto b = make("sim/foo/BAR");
    const auto c = make("sim/foo/bar");
    const auto prefix = make("sim/foo");
    const auto upper_q = make("sim/Q");
    const auto lower_q = make("sim/q");
    EXPECT_EQ(a->get_name_lowercase(), b->get_name_lowercase());
    // Distinct datarefs that differ only in case stay distinct, ordered by their exact bytes.
    EXPECT_NE(*a, *b);
    // The lower-case names come first in the comparison and are equal here. The exact bytes then
    // decide: F is 0x46 and f is 0x66, so the capital sorts first.
    EXPECT_LT(*a, *b);
    EXPECT_LT(*b, *c);
    // A name that is the beginning of another sorts before it.
    EXPECT_LT(*prefix, *b);
    EXPECT_LT(*upper_q, *lower_q);
    // Two separate records of one name are equal: the comparison looks at the names, not at the
    // objects.
    EXPECT_EQ(*c, *make("sim/foo/bar"));
    // The fraction lies from 0 up to but not including 1, also right after the record was made.
    EXPECT_GE(a->get_update_fraction(), 0.0f);
    EXPECT_LT(a->get_update_fraction(), 1.0f);
}

TEST(RefNames, SourcesAndTypeFlags) {
    EXPECT_STREQ(twk::ref_source_name(RefSource::Aircraft), "Aircraft");
    EXPECT_STREQ(twk::ref_source_name(RefSource::TWKInternalList), "TWKInternalList");
    EXPECT_STREQ(twk::ref_source_name(RefSource::DeprecatedOverride), "DeprecatedOverride");
    EXPECT_EQ(DatarefTypeFlags{0}.to_string(), "UNKNOWN");
    // 3 is the bits 1 and 2, and the names come in the order of the bits.
    EXPECT_EQ(DatarefTypeFlags{3}.to_string(), "INT | FLOAT");
    EXPECT_EQ(DatarefTypeFlags{32}.to_string(), "DATA");
    // Bits without a name are not lost: they follow the known ones as a single hex number, here
    // 0x40, 0x80 and 0x100 together.
    EXPECT_EQ(DatarefTypeFlags{0x1C0 | 8}.to_string(), "FLOAT_ARRAY | 0x1c0");
}

} // namespace
