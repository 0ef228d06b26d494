# What the build benchmarks time with, sourced by them:
#   seconds COMMAND...   the wall time of one run, in seconds, its output dropped
#   median VALUE...      the middle value
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
