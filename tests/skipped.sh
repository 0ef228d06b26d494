#!/bin/sh
# Lists each test the last ctest run in this directory skipped, with the
# reason the test gave: ctest itself names skipped tests but shows none of
# their output, not even with --output-on-failure.
#
#   sh skipped.sh                  the tests the last run skipped
#   sh skipped.sh ctest ARGS...    runs that command first; the exit status
#                                  is the command's, whatever the listing finds
#
# A test says why in a line "skipped: REASON" (the CMake test scripts) or
# in the message that follows GoogleTest's "Skipped" line.
status=0
log=Testing/Temporary/LastTest.log
if [ "$#" -gt 0 ]; then
  # A command that writes no log of its own leaves none of an older run.
  rm -f "$log"
  "$@" || status=$?
fi
[ -f "$log" ] || exit "$status"
awk '
  /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
                                 reason = ""; last = ""; skipped = 0; output = 0; gtest = 0; next }
  /^Output:$/ { output = 1; getline; next }
  /^<end of output>$/ { output = 0; next }
  output {
    if (reason == "" && index($0, "skipped: ")) { reason = substr($0, index($0, "skipped: ") + 9) }
    else if (reason == "" && gtest && $0 != "" && $0 !~ /^\[  SKIPPED \]/) { reason = $0 }
    if ($0 ~ /: Skipped$/) gtest = 1
    if ($0 ~ /[^ ]/) last = $0
    next
  }
  /^Skip regular expression found in output/ { skipped = 1 }
  / time elapsed: / && skipped {
    if (!listed++) print "\nWhy each skipped test did not run:"
    if (reason == "") reason = last
    sub(/^ +/, "", reason)
    printf "  %s: %s\n", name, reason
    skipped = 0
  }
' "$log"
exit "$status"
