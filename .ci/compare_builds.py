#!/usr/bin/env python3
"""Configures the CMake and the Meson build side by side and fails where they
build hexarray differently: the set of sources, the flags each source is
compiled with (standard, defines, warnings, options that change the code),
the tool's link flags and the version; with --install also the files each
build installs. Only the differences listed in ALLOWED pass. Each command
line is taken as a set of flags: their order and repeats are not compared.

  .ci/compare_builds.py [--install | --in-another-project] [--cmake ARG]... [--meson ARG]... [--work DIR]
  .ci/compare_builds.py --werror [--work DIR]

--cmake and --meson pass one argument to the configure of that build, to
compare a configuration other than the default (for example
--cmake=-DHEXARRAY_X86_KERNELS=OFF --meson=-Dsimd_kernels=false).
--in-another-project compares hexarray in the tree of examples/embed
(add_subdirectory) and of examples/meson (a subproject) instead.
--werror checks Meson's werror option instead: `meson setup -Dwerror=true`
must give every hexarray source -Werror, and a default setup without CI set
in the environment none.
"""

import argparse
import filecmp
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# What only one build may have, and why; the README's Meson section says the same.
ALLOWED = {
    "meson compile": {
        "-Winvalid-pch": "Meson adds it with every warning level; the builds use no precompiled headers",
        "-I<build>": "Meson's private and build directories on the include path; they hold no headers",
        "-I<source>": "Meson's implicit include of the top of the tree; no source includes a path from there",
        "-O0": "Meson's debug build says what is the compiler's default, as CMake's Debug leaves it",
    },
    "cmake link": {
        "-O3": "CMake hands the compile flags to the link too, where they change nothing without LTO",
        "-fPIE": "CMake's PIE link names the compile flag with -pie; at the link it changes nothing",
    },
    "meson link": {
        "-Wl,-O1": "Meson's release link; it only makes the linker's hash tables smaller",
        "-Wl,--no-undefined": "Meson's b_lundef; it changes nothing for an executable",
        "-Wl,--start-group": "how Meson links static libraries",
        "-Wl,--end-group": "how Meson links static libraries",
    },
    "cmake install": {
        "lib/cmake/hexarray/": "the CMake package (hexarray_embed()) is CMake's own",
    },
}

# Arguments that name files or say where output goes rather than what is built.
DROP_WITH_VALUE = {"-o", "-c", "-MQ", "-MF", "-MT"}
DROP = {"-MD", "-MMD"}


def say(text):
    print(text, flush=True)


def run(*cmd, env=None):
    out = subprocess.run(cmd, check=False, text=True, capture_output=True, env=env)
    if out.returncode != 0:
        sys.exit(f"failed ({out.returncode}): {shlex.join(cmd)}\n{out.stdout or ''}{out.stderr or ''}")
    return out.stdout


def normalise(args, build, directory, root=ROOT):
    """The flags of one command line as a set, with paths made comparable."""
    flags, skip = set(), False
    build = str(build)
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a in DROP_WITH_VALUE:
            skip = True
            continue
        if a in DROP or a.startswith("-fdiagnostics-color") or not a.startswith("-"):
            continue
        if a.startswith("-I"):
            path = Path(directory, a[2:]).resolve()
            if path == Path(build).resolve() or Path(build).resolve() in path.parents:
                a = "-I<build>"
            elif path == root:
                a = "-I<source>"
            else:
                a = "-I<source>/" + str(path.relative_to(root))
        flags.add(a.replace(build, "<build>"))
    return flags


def compile_flags_of(entries, build, root=ROOT, wanted=None):
    """Each source's flags from the entries of a compile_commands.json; with
    `wanted`, only those of the sources it names."""
    result = {}
    for entry in entries:
        args = entry.get("arguments") or shlex.split(entry["command"])
        source = Path(entry["directory"], entry["file"]).resolve()
        if root not in source.parents or build in source.parents or root / "examples" in source.parents:
            continue  # GoogleTest built from its source, generated files, the examples' own
        if wanted is not None and entry["file"] not in wanted:
            continue
        result[str(source.relative_to(root))] = normalise(args, build, entry["directory"], root)
    return result


def compile_flags(build, tool=None):
    """Each source's flags; with `tool`, only those of the sources that target is built from."""
    wanted = run("ninja", "-C", str(build), "-t", "commands", tool) if tool else None
    return compile_flags_of(json.loads((build / "compile_commands.json").read_text()), build, wanted=wanted)


def compile_problems(c, m):
    """Where the sources CMake (`c`) and Meson (`m`) compile, or their flags, differ."""
    problems = []
    for source in sorted(set(c) | set(m)):
        if source not in m:
            problems.append(f"{source}: compiled by CMake only")
        elif source not in c:
            problems.append(f"{source}: compiled by Meson only")
        else:
            only_c = sorted(c[source] - m[source])
            only_m = sorted(f for f in m[source] - c[source] if not allowed("meson compile", f))
            if only_c or only_m:
                problems.append(f"{source}: CMake only {only_c}, Meson only {only_m}")
    return problems


def link_flags_of(command):
    """The flags of a link command line that change how the tool is linked."""
    keep = re.compile(r"^-(Wl,|pie$|no-pie$|static|shared|s$|f|O|m)")
    return {a for a in shlex.split(command) if keep.match(a)}


def link_flags(build, target):
    commands = run("ninja", "-C", str(build), "-t", "commands", target).strip().splitlines()
    return link_flags_of(commands[-1])


def link_problems(lc, lm):
    only_c = sorted(f for f in lc - lm if not allowed("cmake link", f))
    only_m = sorted(f for f in lm - lc if not allowed("meson link", f))
    return [f"link of the tool: CMake only {only_c}, Meson only {only_m}"] if only_c or only_m else []


def versions_of(version_file, cmake_cache, meson_info, changelog):
    """The version each place gives: the texts of VERSION, CMakeCache.txt and
    the Debian changelog, and what `meson introspect --projectinfo` says."""
    found = {"VERSION": version_file.strip()}
    found["CMake"] = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cmake_cache, re.M).group(1)
    found["Meson"] = next((p["version"] for p in meson_info["subprojects"] if p["name"] == "hexarray"),
                          meson_info["version"])
    found["cmake/debian/changelog"] = re.match(r"^hexarray \(([^)]*)\)", changelog).group(1)
    return found


def versions(cmake, meson):
    return versions_of((ROOT / "VERSION").read_text(), (cmake / "CMakeCache.txt").read_text(),
                       json.loads(run("meson", "introspect", "--projectinfo", str(meson))),
                       (ROOT / "cmake/debian/changelog").read_text())


def version_problems(found):
    if len(set(found.values())) == 1:
        return []
    return ["versions differ: " + ", ".join(f"{k} {v}" for k, v in found.items())]


def werror_problems(flags, wanted):
    """The sources whose flags (as compile_flags() gives them) lack -Werror
    where it is `wanted`, or have it where it is not."""
    if not flags:
        return ["no hexarray source is compiled"]
    return [f"{source}: compiled {'without' if wanted else 'with'} -Werror"
            for source, f in sorted(flags.items()) if ("-Werror" in f) != wanted]


def check_werror(work):
    """What Meson's werror option, and the absence of CI, make of every source."""
    outside_ci = {k: v for k, v in os.environ.items() if k != "CI"}
    problems = []
    for name, args, wanted in (("werror", ["-Dwerror=true"], True), ("default", [], False)):
        build = work / f"meson-{name}"
        again = ["--reconfigure"] if (build / "build.ninja").exists() else []
        run("meson", "setup", *again, str(build), str(ROOT), *args, env=outside_ci)
        flags = compile_flags(build)
        setup = shlex.join(["meson", "setup", *args])
        problems += [f"{setup}: {p}" for p in werror_problems(flags, wanted)]
        say(f"{setup}, CI unset: {sum('-Werror' in f for f in flags.values())} of {len(flags)} sources with -Werror")
    return problems


def installed(root):
    return {str(p.relative_to(root)) for p in root.rglob("*") if p.is_file() or p.is_symlink()}


def allowed(kind, item):
    return any(item == k or (k.endswith("/") and item.startswith(k)) for k in ALLOWED.get(kind, {}))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cmake", action="append", default=[])
    parser.add_argument("--meson", action="append", default=[])
    parser.add_argument("--install", action="store_true")
    parser.add_argument("--in-another-project", action="store_true")
    parser.add_argument("--werror", action="store_true")
    parser.add_argument("--work")
    opts = parser.parse_args()
    work = Path(opts.work or tempfile.mkdtemp(prefix="compare-builds-")).resolve()
    work.mkdir(parents=True, exist_ok=True)
    cmake, meson = work / "cmake", work / "meson"

    if opts.werror:
        problems = check_werror(work)
        for p in problems:
            say("WRONG: " + p)
        if problems:
            sys.exit(f"Meson's werror option is not kept in {len(problems)} place(s) (work: {work})")
        say("Meson's werror option is kept")
        return

    if opts.in_another_project:
        # hexarray in the tree of the examples, as add_subdirectory() and a
        # Meson subproject bring it.
        parent = work / "meson-parent"
        if not parent.exists():
            run("cp", "-r", str(ROOT / "examples/meson"), str(parent))
            (parent / "subprojects").mkdir(exist_ok=True)
            (parent / "subprojects/hexarray").symlink_to(ROOT)
        cmake_source, meson_source = ROOT / "examples/embed", parent
        cmake_args = [f"-DHEXARRAY_SOURCE_DIR={ROOT}"]
        meson_args = ["-Dhexarray=subproject"]
    else:
        cmake_source, meson_source = ROOT, ROOT
        cmake_args = ["-DBUILD_TESTING=ON"]
        meson_args = ["--prefix=/usr"]
    run("cmake", "-S", str(cmake_source), "-B", str(cmake), "-G", "Ninja", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
        *cmake_args, *opts.cmake)
    again = ["--reconfigure"] if (meson / "build.ninja").exists() else []
    run("meson", "setup", *again, str(meson), str(meson_source), *meson_args, *opts.meson)

    if opts.in_another_project:
        tool = run("ninja", "-C", str(meson), "-t", "targets", "all")
        meson_tool = re.search(r"^(subprojects/\S*/hexarray): ", tool, re.M).group(1)
    else:
        meson_tool = "hexarray"

    if opts.in_another_project:
        c, m = compile_flags(cmake, "hexarray"), compile_flags(meson, meson_tool)
    else:
        c, m = compile_flags(cmake), compile_flags(meson)
    problems = compile_problems(c, m)
    say(f"compile flags: {len(c)} sources in CMake, {len(m)} in Meson compared")

    lc, lm = link_flags(cmake, "hexarray"), link_flags(meson, meson_tool)
    problems += link_problems(lc, lm)
    say(f"link of the tool: {' '.join(sorted(lc & lm))} in both")

    found = versions(cmake, meson)
    problems += version_problems(found)
    say("version: " + ", ".join(f"{k} {v}" for k, v in found.items()))

    if opts.install:
        ci, mi = work / "cmake-install", work / "meson-install"
        run("cmake", "--build", str(cmake), "--target", "hexarray", "hexarray-embed", "hexarray_compressed_docs")
        run("cmake", "--install", str(cmake), "--prefix", str(ci))
        run("meson", "install", "-C", str(meson), "--destdir", str(mi))
        mi = mi / "usr"
        fc, fm = installed(ci), installed(mi)
        for f in sorted(fc - fm):
            if not allowed("cmake install", f):
                problems.append(f"installed by CMake only: {f}")
        for f in sorted(fm - fc):
            problems.append(f"installed by Meson only: {f}")
        for f in sorted(fc & fm):
            if f.startswith("bin/"):
                continue  # built twice: compared by their output below
            if not filecmp.cmp(ci / f, mi / f, shallow=False):
                problems.append(f"installed {f} differs")
        sample = work / "sample"
        sample.write_bytes(os.urandom(100003))
        if run(str(ci / "bin/hexarray"), str(sample)) != run(str(mi / "bin/hexarray"), str(sample)):
            problems.append("the two installed tools write different text")
        say(f"installed: {' '.join(sorted(fc & fm))} by both")

    for p in problems:
        say("DIFFERENT: " + p)
    if problems:
        sys.exit(f"the CMake and Meson builds disagree in {len(problems)} place(s) (work: {work})")
    say("the CMake and Meson builds agree")


if __name__ == "__main__":
    main()
