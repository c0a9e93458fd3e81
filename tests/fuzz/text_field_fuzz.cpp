// Fuzz target: any keys, clicks and clipboard bytes leave a text field with whole characters, no
// control characters (unless its owner set some), and a selection inside its contents.
#include "kolv/src/os/clipboard.h"
#include "kolv/src/util/utf8.h"
#include "kolv/src/xplane_ui/widgets/text_field.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Reads the input as a small program of steps that press keys, click, fill the clipboard or
// replace the contents of one text field. After each step the field's state is checked, so a
// broken rule stops the run at the step that caused it. Control characters here are bytes below
// 0x20; bytes of multi-byte characters do not count, whether char is signed or not.
bool has_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 0 && c < 0x20; });
}

// Length and selection are compared in characters, not bytes, and the length is taken only once
// the text is known to be valid UTF-8. The negated scroll comparison also rejects NaN.
void check(const kolv::TextFieldWidget& field, bool owner_controls) {
    const std::string contents = field.get_contents();
    if (kolv::utf8_error(contents) || kolv::utf8_length(contents) != field.character_count() ||
        field.selection_start() > field.selection_end() ||
        field.selection_end() > field.character_count() || !(field.scroll_x() >= 0.0f) ||
        (!owner_controls && has_control(contents)))
        std::abort();
}

} // namespace

// Each step takes one byte saying what to do and a few more for how.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto clipboard = [] {
        auto c = std::make_shared<kolv::MemoryClipboard>();
        kolv::install_clipboard(c);
        return c;
    }();
    kolv::TextFieldWidget field;
    field.set_bounds({0, 30, 120, 0});
    field.give_keyboard_focus();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // An exhausted input yields 0, so a step cut short still runs to its end.
    auto next = [&] {
        const auto b = in.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(in[0]);
        in.remove_prefix(in.empty() ? 0 : 1);
        return b;
    };
    bool owner_controls = false;
    while (!in.empty()) {
        const std::uint8_t op = next();
        if (op < 160) {
            const std::uint8_t key = next();
            const std::uint8_t flags = next();
            static_cast<void>(
                field.key_press(key, kolv::KeyFlags::from_host(flags), next()).evaluate());
        } else if (op < 200) {
            const auto x = static_cast<std::int32_t>(next()) - 40;
            static_cast<void>(
                field.left_click(x, 0, static_cast<kolv::MouseStatus>(op % 3)).evaluate());
        } else if (op < 240) {
            const std::size_t length = std::min<std::size_t>(next(), in.size());
            // The bytes go in raw and do not set owner_controls, so control characters pasted from
            // here must not reach the contents.
            clipboard->text = std::string(in.substr(0, length));
            in.remove_prefix(length);
        } else {
            // Takes 0 to 15 bytes, fewer if the input ends. Once set, owner_controls stays true
            // for the rest of the input.
            const std::string_view text = in.substr(0, op - 240);
            owner_controls = owner_controls || has_control(text);
            field.set_contents(text);
            in.remove_prefix(text.size());
        }
        check(field, owner_controls);
    }
    return 0;
}
