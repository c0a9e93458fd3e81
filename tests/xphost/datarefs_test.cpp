// Datarefs: array contract, read-only writes, types, accessors of plug-ins and tests.
#include "xphost/src/host.h"
#include "xphost/src/sim/datarefs.h"
#include "xphost/src/sim/plugins.h"

#include "tests/xphost/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using xphost::DataType;

// Reads and writes datarefs through the XPLM calls and checks counts, limits and types, first for
// values the host stores, then for accessors supplied by a test or a plug-in. The host's own
// define and put calls set up the data, and the XPLM calls see it as a plug-in would. Handles that
// are null, foreign or left over from an unloaded plug-in must give a harmless answer.
struct ArrayCase {
    const char* what;
    bool null_buffer;
    int offset;
    int max;
    int expected_count;
    // -1 means that nothing was written, as the buffer is filled with -1 before the read. The
    // null-buffer row does not use it.
    int first_value;
};

TEST(Datarefs, HostArraysFollowTheSdkContract) {
    const ArrayCase cases[] = {
        {"null buffer gives the length, ignoring offset and max", true, 3, 1, 5, 0},
        {"whole array", false, 0, 8, 5, 10},
        {"from an offset", false, 3, 8, 2, 13},
        {"limited by max", false, 1, 2, 2, 11},
        {"offset at the end", false, 5, 8, 0, -1},
        {"negative offset", false, -1, 8, 0, -1},
        {"zero max", false, 0, 0, 0, -1},
    };
    xphost::Host host(xphost_test::bare_host());
    XPLMDataRef ref = host.datarefs().define("test/ints", DataType::IntArray, true, 5);
    const int values[] = {10, 11, 12, 13, 14};
    host.datarefs().put_ints(ref, values);
    for (const ArrayCase& c : cases) {
        std::array<int, 8> out;
        out.fill(-1);
        // The count is the smaller of max and what is left after the offset: offset 3 of 5 with
        // max 8 gives 2, starting at 13.
        EXPECT_EQ(XPLMGetDatavi(ref, c.null_buffer ? nullptr : out.data(), c.offset, c.max),
                  c.expected_count)
            << c.what;
        if (!c.null_buffer) {
            EXPECT_EQ(out[0], c.first_value) << c.what;
        }
    }
}

TEST(Datarefs, WritesToReadOnlyDatarefsAreIgnoredAndPluginWritesStayInside) {
    xphost::Host host(xphost_test::bare_host());
    auto& d = host.datarefs();
    XPLMDataRef ro = d.define("test/ro", DataType::Float, false);
    XPLMDataRef floats = d.define("test/floats", DataType::FloatArray, true, 3);
    XPLMDataRef bytes = d.define("test/bytes", DataType::Bytes, true, 4);
    // The host may set a dataref that is read-only for plug-ins, so the 1.5 must survive the XPLM
    // write below.
    d.put_float(ro, 1.5f);
    XPLMSetDataf(ro, 9.0f);
    EXPECT_EQ(XPLMGetDataf(ro), 1.5f);
    EXPECT_FALSE(XPLMCanWriteDataRef(ro));
    EXPECT_TRUE(XPLMCanWriteDataRef(floats));

    float in[] = {1, 2, 3, 4, 5};
    // Five values from offset 1 into three slots: 1 and 2 land in slots 1 and 2, the rest are
    // dropped, and slot 0 keeps its zero.
    XPLMSetDatavf(floats, in, 1, 5);
    EXPECT_EQ(XPLMGetDatavf(floats, nullptr, 0, 0), 3);
    float out[3] = {};
    XPLMGetDatavf(floats, out, 0, 3);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 2.0f);

    char text[] = "abcdefgh";
    XPLMSetDatab(bytes, text, 0, 8);
    char got[8] = {};
    EXPECT_EQ(XPLMGetDatab(bytes, got, 0, 8), 4);
    // The length is given because the four bytes are not ended by a NUL of their own.
    EXPECT_EQ(std::string(got, 4), "abcd");
}

TEST(Datarefs, LookupIsExactAndReadsOfOtherTypesGiveZero) {
    xphost::Host host(xphost_test::bare_host());
    XPLMDataRef ref = host.datarefs().define("sim/Test/value", DataType::Int, true);
    host.datarefs().put_int(ref, 7);
    EXPECT_EQ(XPLMFindDataRef("sim/Test/value"), ref);
    EXPECT_EQ(XPLMFindDataRef("sim/test/value"), nullptr);
    EXPECT_EQ(XPLMFindDataRef(nullptr), nullptr);
    EXPECT_EQ(XPLMGetDataRefTypes(ref), xplmType_Int);
    EXPECT_EQ(XPLMGetDatai(ref), 7);
    // An int dataref is not converted: read as a float it gives 0, not 7.
    EXPECT_EQ(XPLMGetDataf(ref), 0.0f);
    EXPECT_EQ(XPLMGetDatavf(ref, nullptr, 0, 0), 0);
    // Not one of ours: answered, not dereferenced.
    int junk = 0;
    EXPECT_FALSE(XPLMIsDataRefGood(&junk));
    EXPECT_EQ(XPLMGetDatai(&junk), 0);
}

TEST(Datarefs, MisbehavingAccessorCountsReachTheReaderUnchanged) {
    xphost::Host host(xphost_test::bare_host());
    int size = 4;
    xphost::Accessors a;
    // A null out is the question for the length. size is captured by reference, so the later
    // change to 9 shows that the host asks again each time.
    a.read_floats = [&](float* out, int, int) { return out ? -3 : size; };
    a.read_ints = [](int*, int, int) { return 1000; };
    XPLMDataRef ref = host.datarefs().define_accessor(
        "test/bad", xplmType_FloatArray | xplmType_IntArray, false, a);
    EXPECT_EQ(XPLMGetDatavf(ref, nullptr, 0, 0), 4);
    size = 9;
    EXPECT_EQ(XPLMGetDatavf(ref, nullptr, 0, 0), 9);
    float out[2];
    EXPECT_EQ(XPLMGetDatavf(ref, out, 0, 2), -3);
    int ints[2];
    // The accessor claims 1000 values for a buffer of 2, and the host passes that on, so a reader
    // has to limit the count itself.
    EXPECT_EQ(XPLMGetDatavi(ref, ints, 0, 2), 1000);
    // A second publisher of the same name is refused.
    EXPECT_EQ(host.datarefs().define_accessor("test/bad", xplmType_Int, false, {}), nullptr);
}

int PLUGIN_VALUE = 0;
// The plug-in that was current while read_value ran, which shows on whose behalf the host made the
// call.
XPLMPluginID READ_AS = XPLM_NO_PLUGIN_ID;
int read_value(void*) {
    READ_AS = XPLMGetMyID();
    return PLUGIN_VALUE;
}
// The refcon points to offset, so writing 5 stores 5 + 100 = 105.
void write_value(void* refcon, int v) {
    PLUGIN_VALUE = v + *static_cast<int*>(refcon);
}

TEST(Datarefs, PluginAccessorsRunAsTheirPluginAndGoAwayWithIt) {
    xphost::Host host(xphost_test::bare_host());
    // Static, so that the entry function, a lambda without captures, can reach both.
    static int offset = 100;
    static XPLMDataRef ref = nullptr;
    xphost::PluginEntryPoints entry;
    entry.start = [](char*, char* signature, char*) {
        std::strcpy(signature, "test.accessor");
        // Declares Float as well but gives only int callbacks. The last two arguments are the read
        // and write refcons, so just write_value receives the offset.
        ref = XPLMRegisterDataAccessor("test/plugin_int", xplmType_Int | xplmType_Float, 1,
                                       read_value, write_value, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, &offset);
        return 1;
    };
    const XPLMPluginID id = host.plugins().add_in_process("/tmp/accessor.xpl", entry);
    host.start();
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(XPLMGetDataRefTypes(ref), xplmType_Int | xplmType_Float);
    XPLMSetDatai(ref, 5);
    EXPECT_EQ(XPLMGetDatai(ref), 105);
    EXPECT_EQ(READ_AS, id);
    // A type bit without a callback reads 0.
    EXPECT_EQ(XPLMGetDataf(ref), 0.0f);
    // The plug-in leaves its dataref behind; unloading it must release it.
    host.stop();
    // ref still holds the old handle, which must now be answered as unknown and not lead to the
    // plug-in's callbacks.
    EXPECT_FALSE(XPLMIsDataRefGood(ref));
    EXPECT_EQ(XPLMFindDataRef("test/plugin_int"), nullptr);
    EXPECT_EQ(XPLMGetDatai(ref), 0);
}

} // namespace
