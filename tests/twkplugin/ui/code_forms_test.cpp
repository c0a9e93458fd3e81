// Copy as code: the forms of every language for every value type and for commands, each checked
// by its language's own tool (the C and C++ compilers against our SDK declarations, luac for
// the three Lua forms, Python's compiler), and the window and key that give them.
#include "tests/twkplugin/ui/ui_host_fixture.h"

#include "kolv/src/os/clipboard.h"
#include "tests/support/temp_dir.h"
#include "twkplugin/src/ui/code_window.h"
#include "xphost/src/sim/commands.h"

#include <cstdlib>
#include <fstream>

namespace {

using twk::CodeLanguage;
using twk_test::ToolWindowTest;

class CodeFormsTest : public ToolWindowTest {
protected:
    // Runs as the plug-in and asks the collection to add one name. The result is the last record
    // made, or null when none was made, so a caller has to check it before use.
    std::shared_ptr<twk::RefRecord> add(const std::string& name) {
        return as_plugin([&] {
            const std::string names[] = {name};
            auto made = tool_host->refs->add(names, twk::RefSource::Xplane);
            return made.empty() ? nullptr : made.back();
        });
    }
    // Defines the host's entries first and then adds their names, since a record is made for a
    // name the host already knows. The order of the name list is a contract: the tests pick
    // records by index, so 0 is the writable float, 1 the read-only one, 4 the float array of 8, 8
    // the name with escapes and 11 the command. Put a new entry at the end, or renumber the tests.
    std::vector<std::shared_ptr<twk::RefRecord>> every_kind() {
        auto& d = host.datarefs();
        d.define("code/f/heading", xphost::DataType::Float, true);
        d.define("code/f/read_only", xphost::DataType::Float, false);
        d.define("code/i/gear_count", xphost::DataType::Int, true);
        d.define("code/d/latitude", xphost::DataType::Double, false);
        d.define("code/fa/n1", xphost::DataType::FloatArray, true, 8);
        d.define("code/ia/lights", xphost::DataType::IntArray, false, 3);
        d.define("code/b/tail", xphost::DataType::Bytes, true, 40);
        // An array of no elements is the edge case for C, where a pedantic compiler rejects an
        // array declared with length 0.
        d.define("code/fa/empty", xphost::DataType::FloatArray, true, 0);
        // A name with what a string literal must escape, and a segment that is a keyword.
        d.define("code/odd/say\"hi\\there\x01", xphost::DataType::Float, true);
        d.define("code/odd/end", xphost::DataType::Int, true);
        // The last segment starts with a digit and holds a hyphen and a dot, none of which an
        // identifier can take over as they are.
        d.define("code/odd/2nd-engine.rpm", xphost::DataType::Float, true);
        host.commands().create("code/c/gear_toggle", "test command");
        std::vector<std::shared_ptr<twk::RefRecord>> records;
        for (const char* name : {"code/f/heading", "code/f/read_only", "code/i/gear_count",
                                 "code/d/latitude", "code/fa/n1", "code/ia/lights", "code/b/tail",
                                 "code/fa/empty", "code/odd/say\"hi\\there\x01", "code/odd/end",
                                 "code/odd/2nd-engine.rpm", "code/c/gear_toggle"}) {
            // The record is stored before it is checked, so a failed one still takes up its index
            // and the later ones don't shift.
            records.push_back(add(name));
            EXPECT_NE(records.back(), nullptr) << name;
        }
        return records;
    }
    // Gives back what std::system returns, which is 0 when the command succeeded. Error output
    // joins standard output, so a tool's complaint appears with the test's own.
    static int run(const std::string& command) { return std::system((command + " 2>&1").c_str()); }

    twk_test::TempDir dir;
};

TEST_F(CodeFormsTest, EveryFormIsAcceptedByItsLanguage) {
    const auto records = every_kind();
    std::string c = "#include \"xplm/xplm.h\"\n";
    std::string python = "from XPPython3 import xp\n";
    std::string lua[3];
    for (std::size_t i = 0; i < records.size(); ++i) {
        const twk::RefRecord& r = *records[i];
        // Checked apart from the compilers, because an empty function body would pass in each of
        // these languages.
        for (const CodeLanguage language : twk::CODE_LANGUAGES)
            EXPECT_FALSE(twk::code_for(r, language).empty()) << r.get_name();
        // C allows statements such as a call only inside a function. One function for each record
        // also keeps the variables of one form from clashing with those of the next.
        c += "void use_" + std::to_string(i) + "(void) {\n" + twk::code_for(r, CodeLanguage::C) +
             "\n}\n";
        python += "def use_" + std::to_string(i) + "():\n";
        // Python needs each line of the body indented, so the form is taken apart at its newlines.
        // For "a\nb" the first turn finds end at 1, adds "a" and moves end to 2; the second finds
        // no newline, adds "b" and leaves end at npos, which stops the loop.
        for (std::size_t at = 0, end; at != std::string::npos; at = end) {
            const std::string code = twk::code_for(r, CodeLanguage::XPPython3);
            end = code.find('\n', at);
            python += "    " + code.substr(at, end == std::string::npos ? end : end - at) + "\n";
            // Steps over the newline. At npos it must not step, since npos + 1 wraps to 0 and the
            // loop would start again from the beginning.
            if (end != std::string::npos)
                ++end;
        }
        // Each Lua form in a function of its own, so that locals never run out.
        const CodeLanguage luas[] = {CodeLanguage::FlyWithLua, CodeLanguage::Xlua,
                                     CodeLanguage::Sasl};
        for (int l = 0; l < 3; ++l)
            lua[l] += "function use_" + std::to_string(i) + "()\n" + twk::code_for(r, luas[l]) +
                      "\nend\n";
    }
    // The same text is written twice under two extensions, because the C form has to be valid in
    // both languages.
    const auto c_file = dir.write("forms.c", c);
    const auto cpp_file = dir.write("forms.cpp", c);
    const auto py_file = dir.write("forms.py", python);
    const std::string include = std::string("-I") + TWK_SOURCE_DIR;
    // Syntax and types are checked without making an object file, and pedantic-errors turns
    // compiler extensions into failures.
    EXPECT_EQ(run("cc -std=c11 -pedantic-errors -fsyntax-only " + include + " " + c_file.string()),
              0)
        << c;
    EXPECT_EQ(
        run("c++ -std=c++17 -pedantic-errors -fsyntax-only " + include + " " + cpp_file.string()),
        0)
        << c;
    // Compiling does not run the import, so XPPython3 need not be installed.
    EXPECT_EQ(run("python3 -m py_compile " + py_file.string()), 0) << python;
    // Takes luac5.4 where the shell finds it, else whatever is called plain luac.
    const std::string luac = run("command -v luac5.4 >/dev/null") == 0 ? "luac5.4" : "luac";
    // With -p luac parses and writes nothing, so functions that exist only inside the simulator's
    // Lua plug-ins can stay undefined here.
    for (int l = 0; l < 3; ++l) {
        const auto file = dir.write("forms" + std::to_string(l) + ".lua", lua[l]);
        EXPECT_EQ(run(luac + " -p " + file.string()), 0) << lua[l];
    }
}

// The forms a reader checks by eye: the type and array form, writes only where allowed.
TEST_F(CodeFormsTest, FormsCarryTheTypeAndArrayForm) {
    const auto records = every_kind();
    const auto code = [&](std::size_t i, CodeLanguage l) { return twk::code_for(*records[i], l); };
    EXPECT_EQ(code(0, CodeLanguage::C),
              "XPLMDataRef heading = XPLMFindDataRef(\"code/f/heading\");\n"
              "float heading_value = XPLMGetDataf(heading);\n"
              "XPLMSetDataf(heading, heading_value);");
    EXPECT_EQ(code(1, CodeLanguage::FlyWithLua),
              "dataref(\"read_only\", \"code/f/read_only\", \"readonly\")");
    // The length 8 from the definition shows up three times: in the array's size and in the count
    // of the read and of the write.
    EXPECT_EQ(code(4, CodeLanguage::C), "XPLMDataRef n1 = XPLMFindDataRef(\"code/fa/n1\");\n"
                                        "float n1_values[8];\n"
                                        "XPLMGetDatavf(n1, n1_values, 0, 8);\n"
                                        "XPLMSetDatavf(n1, n1_values, 0, 8);");
    // A read-only array gets no write, and its element is number 1 because Lua counts from 1.
    EXPECT_EQ(code(5, CodeLanguage::Sasl), "local lights = globalPropertyia(\"code/ia/lights\")\n"
                                           "local lights_value = get(lights, 1)");
    EXPECT_EQ(code(6, CodeLanguage::XPPython3), "tail = xp.findDataRef(\"code/b/tail\")\n"
                                                "tail_values = []\n"
                                                "xp.getDatab(tail, tail_values, 0, 40)\n"
                                                "xp.setDatab(tail, tail_values, 0, 40)");
    EXPECT_EQ(code(3, CodeLanguage::Xlua),
              "latitude = find_dataref(\"code/d/latitude\")\nlocal latitude_value = latitude");
    // In the variable's name the quote, the backslash and the control byte each become an
    // underscore. In the string they are escaped, the byte 1 as three decimal digits, so that a
    // digit after it could not be read as part of it.
    EXPECT_EQ(code(8, CodeLanguage::FlyWithLua),
              "dataref(\"say_hi_there_\", \"code/odd/say\\\"hi\\\\there\\001\", \"writable\")");
    // The first 64 characters end just after the escaped backslash and the t, which covers the
    // quote and the backslash.
    EXPECT_EQ(code(8, CodeLanguage::C).substr(0, 64),
              "XPLMDataRef say_hi_there_ = XPLMFindDataRef(\"code/odd/say\\\"hi\\\\t");
    // "end" is a keyword in Lua and gets a suffix; a name that starts with a digit gets a prefix
    // instead.
    EXPECT_EQ(twk::code_identifier("code/odd/end"), "end_ref");
    EXPECT_EQ(twk::code_identifier("code/odd/2nd-engine.rpm"), "ref_2nd_engine_rpm");
    EXPECT_EQ(code(11, CodeLanguage::FlyWithLua), "command_once(\"code/c/gear_toggle\")");
    EXPECT_EQ(code(11, CodeLanguage::C),
              "XPLMCommandRef gear_toggle = XPLMFindCommand(\"code/c/gear_toggle\");\n"
              "XPLMCommandOnce(gear_toggle);");
}

TEST_F(CodeFormsTest, TheWindowCopiesEachForm) {
    const auto records = every_kind();
    auto clipboard = std::make_shared<kolv::MemoryClipboard>();
    // Installed before any copy, so that the copied text lands in memory where the test can read
    // it.
    kolv::install_clipboard(clipboard);
    const auto window = as_plugin([&] { return twk::CodeWindow::create(records[0]); });
    windows.add(window);
    frame();
    EXPECT_EQ(host.windows().info(window->get_window()->window_id())->title, "Code: heading");
    for (const CodeLanguage language : twk::CODE_LANGUAGES) {
        window->copy(language);
        EXPECT_EQ(clipboard->text, twk::code_for(*records[0], language));
    }
    save_screenshot("code_window");
    // The installed clipboard is shared by the whole program, so it is taken out again before the
    // next test.
    kolv::install_clipboard(nullptr);
}

} // namespace
