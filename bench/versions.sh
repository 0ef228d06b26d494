# What the benchmarks that set two hexarrays side by side share, sourced by
# them after they set work (a scratch folder) and jobs:
#   prefix_of NAME DIR        DIR if it is an installed hexarray, else DIR's
#                             source built and installed into a prefix of its own
#   read_api_of PREFIX        1 where PREFIX's collections have NAME_entry and
#                             NAME_read (its header declares HEXARRAY_READ_OK),
#                             0 where they have only the table NAME_entries
#   random_tree DIR COUNT BYTES  COUNT files of random bytes in folders of 100,
#                             as a real tree has them, made in one process
#                             since 50,000 runs of head would take longer than
#                             the builds
prefix_of() {
  local name=$1 dir
  dir=$(realpath "$2")
  if compgen -G "$dir/lib*/cmake/hexarray/hexarrayConfig.cmake" > /dev/null; then
    echo "$dir"
    return
  fi
  [ -f "$dir/CMakeLists.txt" ] || { echo "$0: $dir is neither a hexarray source tree nor a prefix" >&2; exit 1; }
  cmake -S "$dir" -B "$work/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$work/$name-prefix" > "$work/$name-build.log" 2>&1 &&
    cmake --build "$work/$name-build" -j "$jobs" >> "$work/$name-build.log" 2>&1 &&
    cmake --install "$work/$name-build" >> "$work/$name-build.log" 2>&1 ||
    { cat "$work/$name-build.log" >&2; echo "$0: $dir did not build" >&2; exit 1; }
  echo "$work/$name-prefix"
}

read_api_of() { if grep -rqs HEXARRAY_READ_OK "$1"; then echo 1; else echo 0; fi; }

random_tree() {
  python3 - "$1" "$2" "$3" << 'PYTHON'
import os, sys
root, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(count):
    folder = os.path.join(root, "d%d" % (i // 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%d.bin" % i), "wb") as f:
        f.write(os.urandom(size))
PYTHON
}
