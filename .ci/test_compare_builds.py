#!/usr/bin/env python3
"""compare_builds.py's comparison fed made-up compile commands, link commands
and versions: each drift between the CMake and the Meson build that it must
report, and the differences it must let pass; and its check of -Werror. No
build is configured.

  .ci/test_compare_builds.py [-v]
"""

import shlex
import sys
import unittest
from pathlib import Path

# No __pycache__ left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare_builds  # noqa: E402

ROOT = Path("/work/hexarray")
CMAKE, MESON = ROOT / "build", ROOT / "build-meson"
SHARED = ["-std=c++20", "-D_FILE_OFFSET_BITS=64", "-Wall", "-Wextra", "-Wpedantic", "-O3", "-DNDEBUG"]


def compile_entry(build, source, flags, as_command=False):
    """One compile_commands.json entry, as CMake (a command line) or Meson (arguments) may write it."""
    args = ["c++", *flags, f"-I{ROOT}/src", "-MD", "-MF", "x.o.d", "-o", "x.o", "-c", str(ROOT / source)]
    entry = {"directory": str(build), "file": str(ROOT / source)}
    if as_command:
        entry["command"] = shlex.join(args)
    else:
        entry["arguments"] = args
    return entry


def compile_problems(cmake_sources, meson_sources):
    """The problems found in builds that compile each source of the dicts with those flags."""
    return compare_builds.compile_problems(flags_of(CMAKE, cmake_sources, as_command=True),
                                           flags_of(MESON, meson_sources))


def flags_of(build, sources, as_command=False):
    entries = [compile_entry(build, s, flags, as_command) for s, flags in sources.items()]
    return compare_builds.compile_flags_of(entries, build, root=ROOT)


class CompileFlags(unittest.TestCase):
    def test_the_same_flags_in_another_order_with_mesons_own_agree(self):
        meson_extra = ["-Winvalid-pch", f"-I{MESON}", f"-I{MESON}/hexarray.p", f"-I{ROOT}"]
        self.assertEqual(compile_problems({"src/main.cpp": SHARED + ["-O3"]},
                                          {"src/main.cpp": meson_extra + SHARED[::-1]}), [])

    def test_a_flag_either_build_has_alone_is_reported(self):
        for cmake_only, meson_only in ((["-fno-exceptions"], []), ([], ["-fno-rtti"]), (["-Werror"], [])):
            with self.subTest(cmake_only=cmake_only, meson_only=meson_only):
                problems = compile_problems({"src/main.cpp": SHARED + cmake_only},
                                            {"src/main.cpp": SHARED + meson_only})
                self.assertEqual(problems, [f"src/main.cpp: CMake only {cmake_only}, Meson only {meson_only}"])

    def test_defines_are_compared_with_their_values(self):
        for cmake_define, meson_define in (("-DHEXARRAY_X86_KERNELS=1", "-DHEXARRAY_X86_KERNELS=0"),
                                           ("-D_GLIBCXX_ASSERTIONS", None), (None, "-DNDEBUG=1")):
            with self.subTest(cmake=cmake_define, meson=meson_define):
                problems = compile_problems({"src/format.cpp": SHARED + ([cmake_define] if cmake_define else [])},
                                            {"src/format.cpp": SHARED + ([meson_define] if meson_define else [])})
                self.assertEqual(len(problems), 1, problems)
                for define in (cmake_define, meson_define):
                    if define:
                        self.assertIn(repr(define), problems[0])

    def test_a_source_one_build_leaves_out_is_reported(self):
        self.assertEqual(compile_problems({"src/main.cpp": SHARED, "src/kernels/x86/cpu.cpp": SHARED},
                                          {"src/main.cpp": SHARED}),
                         ["src/kernels/x86/cpu.cpp: compiled by CMake only"])
        self.assertEqual(compile_problems({"src/main.cpp": SHARED},
                                          {"src/main.cpp": SHARED, "src/kernels/neon/neon.cpp": SHARED}),
                         ["src/kernels/neon/neon.cpp: compiled by Meson only"])

    def test_sources_outside_hexarray_are_not_compared(self):
        flags = compare_builds.compile_flags_of([compile_entry(MESON, "build-meson/generated.cpp", SHARED),
                                                 compile_entry(MESON, "examples/meson/main.c", SHARED)],
                                                MESON, root=ROOT)
        self.assertEqual(flags, {})


def link(*flags):
    return compare_builds.link_flags_of(shlex.join(["c++", *flags, "-o", "hexarray", "src/main.o", "libcore.a"]))


class LinkFlags(unittest.TestCase):
    def test_the_same_link_with_each_builds_own_agrees(self):
        self.assertEqual(compare_builds.link_problems(link("-O3", "-Wl,--as-needed"),
                                                      link("-Wl,--as-needed", "-Wl,-O1", "-Wl,--start-group")), [])

    def test_a_link_flag_either_build_has_alone_is_reported(self):
        for cmake_only, meson_only in ((["-Wl,--as-needed"], []), ([], ["-Wl,-z,now"]), (["-static"], []),
                                       ([], ["-pie"])):
            with self.subTest(cmake_only=cmake_only, meson_only=meson_only):
                self.assertEqual(compare_builds.link_problems(link("-Wl,--gc-sections", *cmake_only),
                                                              link("-Wl,--gc-sections", *meson_only)),
                                 [f"link of the tool: CMake only {cmake_only}, Meson only {meson_only}"])


class Werror(unittest.TestCase):
    def test_every_source_must_have_werror_when_asked_and_none_otherwise(self):
        sources = ("src/main.cpp", "src/format.cpp", "tests/format_test.cpp")
        for wanted in (True, False):
            for odd_one in (None, "src/format.cpp"):
                with self.subTest(wanted=wanted, odd_one=odd_one):
                    flags = flags_of(MESON, {s: SHARED + (["-Werror"] if (s != odd_one) == wanted else [])
                                             for s in sources})
                    problems = compare_builds.werror_problems(flags, wanted)
                    self.assertEqual(problems, [f"{odd_one}: compiled {'without' if wanted else 'with'} -Werror"]
                                     if odd_one else [])

    def test_a_build_that_compiles_nothing_fails(self):
        self.assertEqual(len(compare_builds.werror_problems({}, True)), 1)
        self.assertEqual(len(compare_builds.werror_problems({}, False)), 1)


def versions(version="0.1.0", cmake="0.1.0", meson="0.1.0", changelog="0.1.0", parent=None):
    info = {"version": meson, "subprojects": []}
    if parent:  # hexarray as a subproject of another project
        info = {"version": parent, "subprojects": [{"name": "hexarray", "version": meson}]}
    return compare_builds.versions_of(f"{version}\n", f"CMAKE_PROJECT_NAME:STATIC=hexarray\n"
                                      f"CMAKE_PROJECT_VERSION:STATIC={cmake}\n", info,
                                      f"hexarray ({changelog}) unstable; urgency=medium\n\n  * A change.\n")


class Versions(unittest.TestCase):
    def test_one_version_everywhere_agrees(self):
        self.assertEqual(compare_builds.version_problems(versions()), [])
        self.assertEqual(compare_builds.version_problems(versions(parent="2.3")), [])

    def test_each_place_that_names_another_version_is_reported(self):
        for place in ("version", "cmake", "meson", "changelog"):
            with self.subTest(place=place):
                found = versions(**{place: "0.2.0"})
                problems = compare_builds.version_problems(found)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn("0.2.0", problems[0])
                self.assertEqual(list(found.values()).count("0.2.0"), 1, found)


if __name__ == "__main__":
    unittest.main()
