# Writes a C++ source holding a file's bytes: cmake -DINPUT=f -DOUTPUT=o.cpp -DSYMBOL=NAME -P this.
file(READ "${INPUT}" hex HEX)
file(SIZE "${INPUT}" size)
# 32 bytes a line keeps the generated source readable for compilers and people alike.
string(REPEAT "[0-9a-f]" 64 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n\n"
  "namespace kolv {\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const std::size_t ${SYMBOL}_SIZE;\n"
  "alignas(4) const unsigned char ${SYMBOL}[] = {\n${body}\n};\n"
  "const std::size_t ${SYMBOL}_SIZE = ${size};\n"
  "} // namespace kolv\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
