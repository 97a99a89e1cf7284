# Sourced by tools/demo.sh inside a copy of this board, with $program, $viewer and $report set:
# replays the day of the two nodes' activity logs, running the program after each call on the node
# that took it, in the order the calls ended, as each node's logoff batch would. Node 1's log
# starts with a call of the day before, which the first call of the day keeps in TALLYDAY.HST
# (empty here: the sample keeps a history); the reports then show it.
for log in ACTIVITY.00?; do mv "$log" "$log.FULL"; : > "$log"; done
# Every second time line of a log closes a call: note where it ends, on which node, and when.
calls=$(for full in ACTIVITY.00?.FULL; do
  awk -v file="${full%.FULL}" 'BEGIN { RS = "\r\n" }
    { offset += length($0) + 2 }
    substr($0, 3, 1) == ":" {
      if (++times % 2 == 1) { n = split($0, word, " "); split(word[n], d, "/"); day = "20" d[3] "-" d[1] "-" d[2] }
      else print day, substr($0, 1, 5), file, offset
    }' "$full"
done | sort)
last=$(printf '%s\n' "$calls" | tail -n 1)
# faketime -f '@DATE TIME': a clock that starts there and runs on; under a frozen one the
# 30 seconds' wait for another node's lock would never end.
while read -r day time log size; do
  head -c "$size" "$log.FULL" > "$log"
  node=${log##*.}
  if [ "$day $time $log $size" = "$last" ]; then
    faketime -f "@$day $time:30" "$program" "$PWD" "$PWD/ACTIVITY.${node#0}"
    echo
  else
    echo "── node ${node#00}, after the call that ended $day $time ──"
    faketime -f "@$day $time:30" "$program" "$PWD" "$PWD/ACTIVITY.${node#0}" | cat
  fi
done <<< "$calls"

echo
echo "── the bulletin $PWD/WHOTODAY.BBS, as the board shows it to callers ──"
"$viewer" WHOTODAY.BBS

# The reports, on the clock of the last call.
set -- $last
now="$1 $2:30"
echo
echo "── yesterday's callers: tallyday-report $PWD yesterday -o YESTERDY.BBS ──"
faketime -f "@$now" "$report" "$PWD" yesterday -o YESTERDY.BBS
"$viewer" YESTERDY.BBS
echo
echo "── the top callers of 30 days: tallyday-report $PWD top 10 -o TOPCALLS.BBS ──"
faketime -f "@$now" "$report" "$PWD" top 10 -o TOPCALLS.BBS
"$viewer" TOPCALLS.BBS
echo
echo "── for a web page: tallyday-report $PWD json ──"
faketime -f "@$now" "$report" "$PWD" json
echo
echo "── the calls of 30 days, per day and per weekday: tallyday-report $PWD chart -o CHART.BBS ──"
faketime -f "@$now" "$report" "$PWD" chart -o CHART.BBS
"$viewer" CHART.BBS
echo
echo "── the last callers, across the days: tallyday-report $PWD last 10 -o LASTCALL.BBS ──"
faketime -f "$now" "$report" "$PWD" last 10 -o LASTCALL.BBS
"$viewer" LASTCALL.BBS
