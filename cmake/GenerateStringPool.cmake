# Writes the header of named string-pool numbers from data/string_pool.tsv.
#   cmake -DIN=<string_pool.tsv> -DOUT=<StringPool.h> -P GenerateStringPool.cmake
# Every row with a name other than "-" becomes `constexpr PoolConstant <name>{<vga>, <qvga>};` in
# namespace kelvra::pool (qvga -1 where kelvra_qvga's pool lacks the entry), and a row of kNamedConstants. The header is rewritten only when its content changes, so a table edit
# that renames nothing rebuilds nothing.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED IN OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DIN=<string_pool.tsv> -DOUT=<StringPool.h> -P GenerateStringPool.cmake")
endif()
if(NOT EXISTS "${IN}")
  message(FATAL_ERROR "${IN}: no such file")
endif()

file(READ "${IN}" content)
# Only the number and name columns matter here. Characters that CMake's list handling treats
# specially (';', '\', brackets) may stand in texts and uses; neutralise them before the split
# so that every line stays one list element. The tab structure is untouched.
foreach(special "\\" ";" "[" "]")
  string(REPLACE "${special}" "_" content "${content}")
endforeach()
string(REGEX REPLACE "\n$" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(body "")
set(named "")
set(names "")
set(qvga_count 0)
set(line_number 0)
set(expected 0)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(REGEX REPLACE "\r$" "" line "${line}")
  if(line_number EQUAL 1)
    if(NOT line STREQUAL "number\tqvga\tname\ttext\tuses")
      message(FATAL_ERROR "${IN}:1: the header must read \"number<TAB>qvga<TAB>name<TAB>text<TAB>uses\"")
    endif()
    continue()
  endif()
  if(NOT line MATCHES "^([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)$")
    message(FATAL_ERROR "${IN}:${line_number}: a row needs 5 tab-separated fields (number, qvga, name, text, uses)")
  endif()
  set(number "${CMAKE_MATCH_1}")
  set(qvga "${CMAKE_MATCH_2}")
  set(name "${CMAKE_MATCH_3}")
  if(qvga STREQUAL "")
    set(qvga -1)
  elseif(NOT qvga MATCHES "^(0|[1-9][0-9]*)$")
    message(FATAL_ERROR "${IN}:${line_number}: qvga number '${qvga}' is not a plain decimal number")
  elseif(qvga GREATER_EQUAL qvga_count)
    math(EXPR qvga_count "${qvga} + 1")
  endif()
  if(NOT number STREQUAL "${expected}")
    message(FATAL_ERROR "${IN}:${line_number}: expected entry number ${expected}, found '${number}'")
  endif()
  if(NOT name STREQUAL "-")
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${IN}:${line_number}: name '${name}' is not a C++ identifier (or '-')")
    endif()
    if(name IN_LIST names OR name STREQUAL "kEntryCount")
      message(FATAL_ERROR "${IN}:${line_number}: name '${name}' is used twice")
    endif()
    list(APPEND names "${name}")
    string(APPEND body "inline constexpr PoolConstant ${name}{${number}, ${qvga}};\n")
    string(APPEND named "    {\"${name}\", ${name}},\n")
  endif()
  math(EXPR expected "${expected} + 1")
endforeach()
if(expected EQUAL 0)
  message(FATAL_ERROR "${IN}: the table has no entries")
endif()

set(header "// Generated from data/string_pool.tsv by cmake/GenerateStringPool.cmake; edit the table.
// Numbers of the string-pool entries that code names, for StringLiteralPool. Each answers with the
// running program's number.
#pragma once
#include <cstdint>

#include \"runtime/vm/PoolConstant.h\"

namespace kelvra::pool {

${body}
// Entries in each program's \"/constants.bin\".
inline constexpr PoolConstant kEntryCount{${expected}, ${qvga_count}};

struct NamedPoolConstant {
    const char* name;
    PoolConstant constant;
};
// Every named entry, for checks against the data.
inline constexpr NamedPoolConstant kNamedConstants[] = {
${named}};

} // namespace kelvra::pool
")

if(EXISTS "${OUT}")
  file(READ "${OUT}" previous)
  if(previous STREQUAL header)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${header}")
