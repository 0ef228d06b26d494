// The mark of a collection's generated source (a unit or the table): the
// SHA-256 of its text, which the compiler carries into its object. Two
// builds of one tree at once can leave, written last, the object that the
// slower one compiled from an earlier text; its time is then later than
// the source's, so neither Ninja nor Make compiles it again. The step that
// writes the source, which runs in every build, finds the mark in the
// object instead, and where the object holds another text's mark, sets
// the source's time to now, so that the build compiles it again.
#pragma once

#include <string>
#include <string_view>

namespace hexarray::embed {

// What ends a source of `text` (everything the step wrote before it): the
// lines that give its object the mark. On gcc and clang for an ELF target
// the mark is in a section the linker leaves out of the program; elsewhere
// it is an array that nothing reads, kept where the compiler keeps it (GNU
// compilers are told to). A compiler that drops it gives no mark, and its
// objects no check.
[[nodiscard]] std::string unit_mark_lines(std::string_view text);

// Where `object` (the source's object, none yet where it is not there)
// holds a mark and none of them is the mark of the text at `source` (a
// unit or the table), sets the source's time to now, and where the file
// system's clock cannot put it after the object's, removes the object: the
// next compile is then of this text. An object with no mark at all is left alone: its compiler
// keeps none. 0, or 1 with the reason said.
[[nodiscard]] int renew_stale_object(const std::string& source, const std::string& object);

// The file beside `source` where the check keeps what it found of an object
// that needs nothing, so that the next build does not read it again.
[[nodiscard]] std::string kept_object_path(const std::string& source);

}  // namespace hexarray::embed
