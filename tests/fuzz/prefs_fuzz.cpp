// Fuzz target: any bytes as the preferences file; whatever loads must save and load back equal.
#include "tests/fuzz/fuzz_file.h"
#include "twkplugin/src/prefs.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const twk_fuzz::ScratchFile INPUT("twk_fuzz_prefs_in");
    static const twk_fuzz::ScratchFile SAVED("twk_fuzz_prefs_saved");
    const auto loaded = twk::load_prefs(INPUT.write(data, size));
    if (!loaded.ok())
        return 0;
    const twk::TWKPrefs& prefs = *loaded.value();
    if (!prefs.save(SAVED.path()).ok())
        std::abort();
    const auto again = twk::load_prefs(SAVED.path());
    if (!again.ok() || !(*again.value() == prefs))
        std::abort();
    return 0;
}
