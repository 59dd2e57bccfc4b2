#!/bin/sh
# Closes the till's program during "Sync All Orders" many times, each in a
# program of its own on the offscreen platform, against four back offices
# on 127.0.0.1 (answering at once, after 1.5 s, never, taking no
# connection), the close at a random time 0-3 s into the run (or up to the
# latest given), and sums up
# the FIGURE lines of ProgramEndInThisProcess.ClosingAtAnyTimeDuringSyncAll-
# LeavesTheMarksTrue: wrong "answer unknown", stale marks and exit times.
#
#   scripts/close_figures.sh [runs per back office] [test binary] [latest close in ms] [back offices]
set -u
runs=${1:-25}
binary=${2:-build/tests/quorbelpos_tests}
latest=${3:-3000}
offices=${4:-now slow never unreachable}
out=$(mktemp)
for office in $offices; do
    i=0
    while [ "$i" -lt "$runs" ]; do
        at=$(($(od -An -N2 -tu2 /dev/urandom) % latest))
        POS_PROGRAM_END_UNDER_TEST=1 POS_CLOSE_CASE="$office,$at" QT_QPA_PLATFORM=offscreen \
            "$binary" --gtest_filter=ProgramEndInThisProcess.ClosingAtAnyTimeDuringSyncAllLeavesTheMarksTrue \
            2>&1 | grep '^FIGURE' >>"$out" || echo "FIGURE office=$office closeAt=$at failed=1" >>"$out"
        i=$((i + 1))
    done
done
cat "$out"
awk '
    { for (f = 2; f <= NF; ++f) { split($f, kv, "="); v[kv[1]] = kv[2] }
      o = v["office"]; n[o]++
      if (v["failed"] == 1) { failed[o]++; next }
      wrong[o] += v["wrongUnknown"]; stale[o] += v["stale"]; unknown[o] += v["unknown"]
      if (v["exitMs"] > maxExit[o]) maxExit[o] = v["exitMs"]
      sumExit[o] += v["exitMs"]; delete v }
    END {
      for (o in n)
          printf "%-12s closes %3d  no figure %d  wrong answer-unknown %d  answer-unknown %d  stale marks %d  exit after close: mean %d ms, max %d ms\n",
                 o, n[o], failed[o], wrong[o], unknown[o], stale[o], (n[o] - failed[o]) ? sumExit[o] / (n[o] - failed[o]) : 0, maxExit[o]
    }' "$out"
rm -f "$out"
