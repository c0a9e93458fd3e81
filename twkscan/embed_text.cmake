# Writes OUTPUT, a C++ source holding the bytes of INPUT as twk::TWK_INTERNAL_LIST.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "namespace twk {\n"
  "extern const unsigned char TWK_INTERNAL_LIST[];\n"
  "extern const std::size_t TWK_INTERNAL_LIST_SIZE;\n"
  "const unsigned char TWK_INTERNAL_LIST[] = {${bytes} 0};\n"
  "const std::size_t TWK_INTERNAL_LIST_SIZE = ${size};\n"
  "} // namespace twk\n")
