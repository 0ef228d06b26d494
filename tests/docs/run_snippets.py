#!/usr/bin/env python3
"""Builds every snippet that README.md and docs/*.md tell a user to copy.

Each fenced block carries a marker on the line before its opening fence:

    <!-- snippet: PROJECT FILE -->      the block is appended to FILE of PROJECT
    <!-- snippet: PROJECT FILE PROJECT FILE ... -->
                                        to each, for a block that several
                                        others build on
    <!-- not-a-snippet: REASON -->      output, a fragment, nothing to copy

A project starts as a copy of tests/docs/projects/PROJECT/ (its sources,
assets and check.sh); the blocks marked for it are appended to their files
in page order, README.md first, then docs/*.md by name, so blocks that a page
says to combine are combined as a user would. A scaffold's file may hold
the lines `/* snippet: includes */` and `/* snippet: body */` instead: a C
block's leading #include lines then take the first one's place, as a user
puts them at the top of a file, and the rest of the block the second's,
such as inside a function. Then check.sh runs in the
project with HEXARRAY_PREFIX (an installed hexarray), HEXARRAY_SOURCE (a
git checkout of hexarray) and HEXARRAY_BUILD (a build tree with the tool)
in its environment, and must exit 0; exit 77 is a skip, with a reason on its
last line of output.

    tests/docs/run_snippets.py --list [--pages PAGE ...]
    tests/docs/run_snippets.py --prefix DIR --source DIR --build DIR [PROJECT ...]

--pages PAGE (once for each) reads those pages alone, as docs/meson.md, and
then leaves out the scaffolds that other pages fill.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
PROJECTS = TOP / "tests" / "docs" / "projects"
MARKER = re.compile(r"^<!--\s*(snippet|not-a-snippet):\s*(.*?)\s*-->\s*$")
FENCE = re.compile(r"^( {0,3})(`{3,}|~{3,})(.*)$")
SKIP = 77
INCLUDES = "/* snippet: includes */"
BODY = "/* snippet: body */"


class PageError(Exception):
    pass


def pages(only=None):
    every = [TOP / "README.md"] + sorted((TOP / "docs").glob("*.md"))
    if only is None:
        return every
    chosen = {(TOP / page).resolve() for page in only}
    missing = chosen - set(every)
    if missing:
        raise PageError(f"no such page: {' '.join(sorted(str(page.relative_to(TOP)) for page in missing))}")
    return [page for page in every if page in chosen]


def blocks(page):
    """Yields (line, marker kind, marker text, block text) for each fenced block."""
    lines = page.read_text(encoding="utf-8").split("\n")
    name = page.relative_to(TOP)
    i = 0
    while i < len(lines):
        opening = FENCE.match(lines[i])
        if not opening:
            i += 1
            continue
        indent, fence, info = opening.groups()
        start = i + 1
        body = []
        i += 1
        while True:
            if i == len(lines):
                raise PageError(f"{name}:{start}: this code fence never closes")
            closing = FENCE.match(lines[i])
            if closing and closing.group(2)[0] == fence[0] and len(closing.group(2)) >= len(fence):
                if closing.group(3).strip():
                    # Markdown reads a fence with words after it as a new opening, not a close.
                    raise PageError(f"{name}:{i + 1}: a fence with text after it does not close the block "
                                    f"opened on line {start}")
                break
            line = lines[i]
            body.append(line[len(indent):] if line.startswith(indent) else line.lstrip(" "))
            i += 1
        i += 1
        before = start - 2
        marker = MARKER.match(lines[before].strip()) if before >= 0 else None
        if not marker:
            raise PageError(f"{name}:{start}: a ```{info.strip()} block with no snippet or not-a-snippet marker "
                            "on the line before it")
        yield start, marker.group(1), marker.group(2), "\n".join(body) + "\n"


def collect(only=None):
    """Returns {project: [(page, line, file, text)]} over the pages, in page order."""
    found = {}
    for page in pages(only):
        for line, kind, text, body in blocks(page):
            if kind != "snippet":
                continue
            words = text.split()
            if not words or len(words) % 2:
                raise PageError(f"{page.relative_to(TOP)}:{line}: a snippet marker names a project and a file, "
                                f"or several such pairs: '{text}'")
            for project, file in zip(words[::2], words[1::2]):
                if not (PROJECTS / project / "check.sh").is_file():
                    raise PageError(f"{page.relative_to(TOP)}:{line}: project '{project}' has no "
                                    f"tests/docs/projects/{project}/check.sh")
                found.setdefault(project, []).append((page.relative_to(TOP), line, file, body))
    # A scaffold of a page left out may well have its snippets there.
    for scaffold in sorted(PROJECTS.iterdir()) if PROJECTS.is_dir() and only is None else []:
        if scaffold.is_dir() and scaffold.name not in found:
            raise PageError(f"tests/docs/projects/{scaffold.name}: no page has a snippet for it")
    return found


def purpose(project):
    """The first comment line of the project's check.sh, which says what it checks."""
    said = []
    for line in (PROJECTS / project / "check.sh").read_text(encoding="utf-8").splitlines()[1:]:
        if line.startswith("#") and line.strip("# "):
            said.append(line.lstrip("# ").strip())
        elif said:
            break
    return " ".join(said)


def place(target, bodies):
    """Appends the blocks to target, or puts them where its placeholders stand."""
    target.parent.mkdir(parents=True, exist_ok=True)
    text = target.read_text(encoding="utf-8") if target.exists() else ""
    lines = text.split("\n")
    if BODY not in (line.strip() for line in lines):
        with open(target, "a", encoding="utf-8") as out:
            out.write("".join(bodies))
        return
    includes, rest = [], []
    for body in bodies:
        block = body.rstrip("\n").split("\n")
        lead = 0
        while lead < len(block) and (block[lead].startswith("#include") or not block[lead].strip()):
            lead += 1
        includes += block[:lead]
        rest += block[lead:]
    has_includes = INCLUDES in (line.strip() for line in lines)
    if not has_includes:
        rest = includes + rest
    out = []
    for line in lines:
        if line.strip() == INCLUDES:
            out += includes
        elif line.strip() == BODY:
            out += rest
        else:
            out.append(line)
    target.write_text("\n".join(out), encoding="utf-8")


def build(project, snippets, env, keep):
    work = Path(tempfile.mkdtemp(prefix=f"snippet-{project}-"))
    try:
        shutil.copytree(PROJECTS / project, work, dirs_exist_ok=True, symlinks=True)
        for file in dict.fromkeys(file for _, _, file, _ in snippets):
            place(work / file, [body for _, _, name, body in snippets if name == file])
        run = subprocess.run(["bash", "check.sh"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
        return run.returncode, run.stdout.decode("utf-8", "replace"), work
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="list the snippets and what checks them, build nothing")
    parser.add_argument("--prefix", help="an installed hexarray")
    parser.add_argument("--source", help="a git checkout of hexarray")
    parser.add_argument("--build", help="a build tree that holds the tool")
    parser.add_argument("--keep", action="store_true", help="keep each project's folder")
    parser.add_argument("--pages", nargs="+", metavar="PAGE",
                        help="read only these pages (README.md, docs/cmake.md, ...), not every one")
    parser.add_argument("projects", nargs="*")
    args = parser.parse_args()
    try:
        found = collect(args.pages)
    except PageError as error:
        print(f"run_snippets: {error}", file=sys.stderr)
        return 1
    if args.list:
        print("| page | line | project | file | what its check does |")
        print("|---|---|---|---|---|")
        for project, snippets in found.items():
            for page, line, file, _ in snippets:
                print(f"| {page} | {line} | {project} | {file} | {purpose(project)} |")
        return 0
    if not (args.prefix and args.source and args.build):
        parser.error("--prefix, --source and --build are needed to build the snippets")
    unknown = [p for p in args.projects if p not in found]
    if unknown:
        parser.error(f"no such project: {' '.join(unknown)}")
    env = dict(os.environ, HEXARRAY_PREFIX=os.path.realpath(args.prefix),
               HEXARRAY_SOURCE=os.path.realpath(args.source), HEXARRAY_BUILD=os.path.realpath(args.build))
    failed = skipped = passed = 0
    for project in args.projects or found:
        status, output, work = build(project, found[project], env, args.keep)
        where = ", ".join(f"{page}:{line}" for page, line, _, _ in found[project])
        if status == 0:
            passed += 1
            print(f"snippets {project} ({where}): passed")
        elif status == SKIP:
            skipped += 1
            reason = output.strip().splitlines()[-1] if output.strip() else "no reason given"
            reason = reason[len("skipped: "):] if reason.startswith("skipped: ") else reason
            print(f"snippets {project} ({where}): skipped: {reason}")
        else:
            failed += 1
            print(f"snippets {project} ({where}): FAILED with status {status}" + (f" in {work}" if args.keep else ""))
            print(output.rstrip())
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
