// The lines of plug-in code that use a dataref or command, in the languages plug-ins are
// written in, with the record's type and array form.
#pragma once

#include "twkcommon/src/search/ref.h"

#include <array>
#include <string>
#include <string_view>

namespace twk {

enum class CodeLanguage { C, FlyWithLua, Xlua, Sasl, XPPython3 };
inline constexpr std::array<CodeLanguage, 5> CODE_LANGUAGES = {
    CodeLanguage::C, CodeLanguage::FlyWithLua, CodeLanguage::Xlua, CodeLanguage::Sasl,
    CodeLanguage::XPPython3};

// "C/C++ (SDK)", "FlyWithLua", "xlua", "SASL", "XPPython3".
const char* code_language_name(CodeLanguage language);

// The code, one statement a line: find the dataref and read it (and write it back when it is
// writable), or find the command and run it once. Empty for a record of neither kind.
std::string code_for(const RefRecord& record, CodeLanguage language);

// A variable name for the code: the name's last segment made an identifier of every language.
std::string code_identifier(std::string_view name);

} // namespace twk
